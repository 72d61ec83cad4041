/*
 * Offers the reports of one organization through an abstract interface, so calling code depends on
 * the interface and not on the storage behind it. The one implementation holds a database handle,
 * a repository and a clock, all shared and handed in from outside. Each report method takes the
 * scope beside the request and returns a util::Result, so a failure comes back as a value the
 * caller has to test before reading the response.
 */
#pragma once

#include <memory>

#include "internal/db/database.h"
#include "internal/models/analytics_model.h"
#include "internal/repository/analytics_repository.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace processor {

// The reports of the caller's organization. Each statement runs on its own
// on the pool: a report reads committed rows and writes nothing. The
// requests have passed the service's checks.
class AnalyticsProcessor {
 public:
  // Virtual, so deleting an implementation through a pointer to this interface runs the
  // implementation's destructor as well.
  virtual ~AnalyticsProcessor() = default;

  virtual util::Result<models::DashboardAnalyticsResponse> GetDashboardAnalytics(
      const util::OrganizationScope& scope, const models::DashboardAnalyticsRequest& request) = 0;
  virtual util::Result<models::PaymentMethodAnalyticsResponse> GetPaymentMethodAnalytics(
      const util::OrganizationScope& scope,
      const models::PaymentMethodAnalyticsRequest& request) = 0;
  virtual util::Result<models::ProductAnalyticsResponse> GetProductAnalytics(
      const util::OrganizationScope& scope, const models::ProductAnalyticsRequest& request) = 0;
  virtual util::Result<models::ProfitLossAnalyticsResponse> GetProfitLossAnalytics(
      const util::OrganizationScope& scope, const models::ProfitLossAnalyticsRequest& request) = 0;
  virtual util::Result<models::SalesAnalyticsResponse> GetSalesAnalytics(
      const util::OrganizationScope& scope, const models::SalesAnalyticsRequest& request) = 0;
};

class AnalyticsProcessorImpl final : public AnalyticsProcessor {
 public:
  // The pointers arrive by value and are moved into the fields, so a caller that moves its own
  // pointer in hands over its share without touching the reference count.
  AnalyticsProcessorImpl(std::shared_ptr<db::Database> db,
                         std::shared_ptr<repository::AnalyticsRepository> analytics,
                         std::shared_ptr<const util::Clock> clock)
      : db_(std::move(db)), analytics_(std::move(analytics)), clock_(std::move(clock)) {}

  // AnalyticsProcessor
  util::Result<models::DashboardAnalyticsResponse> GetDashboardAnalytics(
      const util::OrganizationScope& scope,
      const models::DashboardAnalyticsRequest& request) override;
  util::Result<models::PaymentMethodAnalyticsResponse> GetPaymentMethodAnalytics(
      const util::OrganizationScope& scope,
      const models::PaymentMethodAnalyticsRequest& request) override;
  util::Result<models::ProductAnalyticsResponse> GetProductAnalytics(
      const util::OrganizationScope& scope,
      const models::ProductAnalyticsRequest& request) override;
  util::Result<models::ProfitLossAnalyticsResponse> GetProfitLossAnalytics(
      const util::OrganizationScope& scope,
      const models::ProfitLossAnalyticsRequest& request) override;
  util::Result<models::SalesAnalyticsResponse> GetSalesAnalytics(
      const util::OrganizationScope& scope, const models::SalesAnalyticsRequest& request) override;

 private:
  // Shared ownership: the database stays alive at least as long as this processor, whoever else
  // lets go of it first.
  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::AnalyticsRepository> analytics_;
  // Handed in instead of created here, so a different clock can be supplied without changing this
  // class; the const pointee limits it to const calls.
  std::shared_ptr<const util::Clock> clock_;
};

}  // namespace processor
