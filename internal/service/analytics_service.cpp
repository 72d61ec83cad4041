/*
 * Checks analytics requests before any report is run, then has the processor produce the report
 * and a transformer function turn it into the contract response. Each method returns at the first
 * failed check, so the processor sees only requests with an organization, both dates and a window
 * in order. Failed checks carry a validation prefix, while processor errors are wrapped with the
 * name of the report that failed. The methods differ in their extra checks: a grouping, a limit or
 * none.
 */
#include "internal/service/analytics_service.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "internal/transformer/analytics_transformer.h"
#include "internal/util/paging.h"

namespace service {
namespace {

// The profit/loss message below spells these values out by hand, so a change here has to be
// repeated there.
constexpr std::array<std::string_view, 4> kGroupings = {"day", "hour", "week", "month"};

// An empty group_by passes as not given and reaches the processor still empty. The match is exact,
// so "Day" is refused.
bool KnownGrouping(const std::string& group_by) {
  return group_by.empty() ||
         std::find(kGroupings.begin(), kGroupings.end(), group_by) != kGroupings.end();
}

util::Error Invalid(std::string message) {
  return util::Error("validation error: " + std::move(message));
}

// The checks of every report, in order: the organization (named as the
// report's own message names it), then the window.
util::Status CheckWindow(const util::OrganizationScope& scope,
                         const models::AnalyticsWindow& window,
                         std::string_view organization_required = "organization ID is required") {
  if (scope.organization_id().IsNil()) return Invalid(std::string(organization_required));
  if (!window.date_from.has_value()) return Invalid("date_from is required");
  if (!window.date_to.has_value()) return Invalid("date_to is required");
  // The dereferences rely on the two presence checks above. Equal dates pass, so a window may
  // start and end at the same value.
  if (*window.date_from > *window.date_to) return Invalid("date_from cannot be after date_to");
  return util::Ok();
}

util::Status CheckGrouped(const util::OrganizationScope& scope,
                          const models::AnalyticsWindow& window, const std::string& group_by) {
  // The window goes first, so a request with both a nil organization and group_by "year" is
  // answered with the organization message.
  if (util::Status checked = CheckWindow(scope, window); !checked.ok()) return checked;
  if (!KnownGrouping(group_by)) return Invalid("invalid group_by value: " + group_by);
  return util::Ok();
}

// Runs a checked report and writes it; a failure is wrapped with failure.
template <typename Report, typename Write>
util::Result<contract::AnalyticsResponse> Written(util::Result<Report> report, Write write,
                                                  std::string_view failure) {
  // The processor call is an argument, so it has already run on entry; callers must therefore
  // finish their checks before calling this. write is reached only with a report present.
  if (!report.ok()) return report.error().Wrap(failure);
  return write(*report);
}

}  // namespace

util::Result<contract::AnalyticsResponse> AnalyticsServiceImpl::GetPaymentMethodAnalytics(
    const util::OrganizationScope& scope, const models::PaymentMethodAnalyticsRequest& request) {
  if (util::Status checked = CheckGrouped(scope, request.window, request.group_by); !checked.ok())
    return checked.error();
  return Written(processor_->GetPaymentMethodAnalytics(scope, request),
                 transformer::PaymentMethodAnalyticsToContract,
                 "failed to get payment method analytics");
}

util::Result<contract::AnalyticsResponse> AnalyticsServiceImpl::GetSalesAnalytics(
    const util::OrganizationScope& scope, const models::SalesAnalyticsRequest& request) {
  if (util::Status checked = CheckGrouped(scope, request.window, request.group_by); !checked.ok())
    return checked.error();
  return Written(processor_->GetSalesAnalytics(scope, request),
                 transformer::SalesAnalyticsToContract, "failed to get sales analytics");
}

util::Result<contract::AnalyticsResponse> AnalyticsServiceImpl::GetProductAnalytics(
    const util::OrganizationScope& scope, const models::ProductAnalyticsRequest& request) {
  if (util::Status checked = CheckWindow(scope, request.window); !checked.ok())
    return checked.error();
  // A limit of 0 is refused rather than read as a default, so callers have to fill one in
  // beforehand. The 100 in the message is fixed text and must be kept in step with kMaxLimit.
  if (request.limit < 1 || request.limit > util::kMaxLimit)
    return Invalid("limit must be between 1 and 100");
  return Written(processor_->GetProductAnalytics(scope, request),
                 transformer::ProductAnalyticsToContract, "failed to get product analytics");
}

util::Result<contract::AnalyticsResponse> AnalyticsServiceImpl::GetDashboardAnalytics(
    const util::OrganizationScope& scope, const models::DashboardAnalyticsRequest& request) {
  if (util::Status checked = CheckWindow(scope, request.window); !checked.ok())
    return checked.error();
  return Written(processor_->GetDashboardAnalytics(scope, request),
                 transformer::DashboardAnalyticsToContract, "failed to get dashboard analytics");
}

util::Result<contract::AnalyticsResponse> AnalyticsServiceImpl::GetProfitLossAnalytics(
    const util::OrganizationScope& scope, const models::ProfitLossAnalyticsRequest& request) {
  // CheckGrouped is not used here because this report words both the organization and the grouping
  // errors differently; the order of the checks is the same.
  if (util::Status checked = CheckWindow(scope, request.window, "organization_id is required");
      !checked.ok())
    return checked.error();
  if (!KnownGrouping(request.group_by))
    return Invalid("invalid group_by value, must be one of: hour, day, week, month");
  return Written(processor_->GetProfitLossAnalytics(scope, request),
                 transformer::ProfitLossAnalyticsToContract, "failed to get profit/loss analytics");
}

}  // namespace service
