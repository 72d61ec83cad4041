/*
 * Callers ask for a report through the abstract AnalyticsService, passing an organization scope
 * and a request type particular to that report. The outcome is a util::Result holding either the
 * wire response or an error. AnalyticsServiceImpl is the concrete class and reaches the data
 * through the processor given at construction. It holds no other state, so the class itself asks
 * for no order of calls.
 */
#pragma once

#include <memory>

#include "internal/contract/analytics_contract.h"
#include "internal/models/analytics_model.h"
#include "internal/processor/analytics_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// Checks a report's request before any statement runs ("validation error:
// ..."), runs it and writes it for the wire; a failed report is "failed to
// get ... analytics: ...". Every report stays in the caller's organization.
class AnalyticsService {
 public:
  // Virtual so that an implementation can be destroyed through a pointer to this interface.
  virtual ~AnalyticsService() = default;

  // The request is already a model, not a wire record, so the caller converts it before the call.
  // The five reports share one response type, so the static type does not tell a caller which
  // report it holds.
  virtual util::Result<contract::AnalyticsResponse> GetDashboardAnalytics(
      const util::OrganizationScope& scope, const models::DashboardAnalyticsRequest& request) = 0;
  virtual util::Result<contract::AnalyticsResponse> GetPaymentMethodAnalytics(
      const util::OrganizationScope& scope,
      const models::PaymentMethodAnalyticsRequest& request) = 0;
  virtual util::Result<contract::AnalyticsResponse> GetProductAnalytics(
      const util::OrganizationScope& scope, const models::ProductAnalyticsRequest& request) = 0;
  virtual util::Result<contract::AnalyticsResponse> GetProfitLossAnalytics(
      const util::OrganizationScope& scope, const models::ProfitLossAnalyticsRequest& request) = 0;
  virtual util::Result<contract::AnalyticsResponse> GetSalesAnalytics(
      const util::OrganizationScope& scope, const models::SalesAnalyticsRequest& request) = 0;
};

class AnalyticsServiceImpl final : public AnalyticsService {
 public:
  // Takes the pointer by value and moves it in, so a caller that hands over its own pointer adds
  // no reference count.
  explicit AnalyticsServiceImpl(std::shared_ptr<processor::AnalyticsProcessor> processor)
      : processor_(std::move(processor)) {}

  // AnalyticsService
  util::Result<contract::AnalyticsResponse> GetDashboardAnalytics(
      const util::OrganizationScope& scope,
      const models::DashboardAnalyticsRequest& request) override;
  util::Result<contract::AnalyticsResponse> GetPaymentMethodAnalytics(
      const util::OrganizationScope& scope,
      const models::PaymentMethodAnalyticsRequest& request) override;
  util::Result<contract::AnalyticsResponse> GetProductAnalytics(
      const util::OrganizationScope& scope,
      const models::ProductAnalyticsRequest& request) override;
  util::Result<contract::AnalyticsResponse> GetProfitLossAnalytics(
      const util::OrganizationScope& scope,
      const models::ProfitLossAnalyticsRequest& request) override;
  util::Result<contract::AnalyticsResponse> GetSalesAnalytics(
      const util::OrganizationScope& scope, const models::SalesAnalyticsRequest& request) override;

 private:
  // Shared ownership: the processor lives at least as long as this service.
  std::shared_ptr<processor::AnalyticsProcessor> processor_;
};

}  // namespace service
