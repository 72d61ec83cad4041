#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/analytics.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace repository {

// The read-only reports over orders, their lines and payments. Each reads one
// organization, narrowed to one outlet when outlet_id is given, inside the
// window [date_from, date_to] (both ends included). group_by is "hour",
// "day", "week" or "month" (anything else reads as "day"); it only picks one
// of the fixed statement texts. A failed statement's error is returned unchanged.
class AnalyticsRepository {
 public:
  virtual ~AnalyticsRepository() = default;

  // One row, all zero when the window holds no order.
  virtual util::Result<entities::DashboardOverview> GetDashboardOverview(
      db::Executor& executor, const util::OrganizationScope& scope,
      const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from,
      util::Timestamp date_to) = 0;
  // Completed payments by method and by their own creation time, largest total first.
  virtual util::Result<std::vector<entities::PaymentMethodAnalytics>> GetPaymentMethodAnalytics(
      db::Executor& executor, const util::OrganizationScope& scope,
      const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from,
      util::Timestamp date_to) = 0;
  // The lines of orders not voided, by product, highest revenue first, at most limit rows.
  virtual util::Result<std::vector<entities::ProductAnalytics>> GetProductAnalytics(
      db::Executor& executor, const util::OrganizationScope& scope,
      const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from,
      util::Timestamp date_to, int limit) = 0;
  // Completed, paid orders neither voided nor refunded: the summary, the
  // series by bucket and the 20 products of most gross profit, in three statements.
  virtual util::Result<entities::ProfitLossAnalytics> GetProfitLossAnalytics(
      db::Executor& executor, const util::OrganizationScope& scope,
      const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from,
      util::Timestamp date_to, std::string_view group_by) = 0;
  // Orders not voided by bucket, oldest first; each order counts once, with
  // its lines' units as items.
  virtual util::Result<std::vector<entities::SalesAnalytics>> GetSalesAnalytics(
      db::Executor& executor, const util::OrganizationScope& scope,
      const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from,
      util::Timestamp date_to, std::string_view group_by) = 0;
};

class AnalyticsRepositoryImpl final : public AnalyticsRepository {
 public:
  // AnalyticsRepository
  util::Result<entities::DashboardOverview> GetDashboardOverview(
      db::Executor& executor, const util::OrganizationScope& scope,
      const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from,
      util::Timestamp date_to) override;
  util::Result<std::vector<entities::PaymentMethodAnalytics>> GetPaymentMethodAnalytics(
      db::Executor& executor, const util::OrganizationScope& scope,
      const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from,
      util::Timestamp date_to) override;
  util::Result<std::vector<entities::ProductAnalytics>> GetProductAnalytics(
      db::Executor& executor, const util::OrganizationScope& scope,
      const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from,
      util::Timestamp date_to, int limit) override;
  util::Result<entities::ProfitLossAnalytics> GetProfitLossAnalytics(
      db::Executor& executor, const util::OrganizationScope& scope,
      const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from,
      util::Timestamp date_to, std::string_view group_by) override;
  util::Result<std::vector<entities::SalesAnalytics>> GetSalesAnalytics(
      db::Executor& executor, const util::OrganizationScope& scope,
      const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from,
      util::Timestamp date_to, std::string_view group_by) override;
};

}  // namespace repository
