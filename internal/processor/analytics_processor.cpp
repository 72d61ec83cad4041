/*
 * Builds the analytics answers from rows that analytics_ reads through *db_ within the caller's
 * organization scope. Each report first fills the echoed window in its response, queries with
 * those same values, returns a wrapped error if the read fails, and otherwise moves the rows into
 * the answer. The payment method and sales reports also add up a summary here, while profit and
 * loss takes its summary ready-made. The dashboard calls three of the other reports in turn after
 * its own overview query, so the first failure ends it with no partial answer.
 */
#include "internal/processor/analytics_processor.h"

#include <chrono>
#include <utility>

namespace processor {
namespace {

// The window as the reports read it and as the answers echo it.
models::AnalyticsEcho Echo(const util::OrganizationScope& scope,
                           const models::AnalyticsWindow& window) {
  // An absent bound becomes the default timestamp, and the queries get that value rather than an
  // open end. An absent outlet stays absent.
  return {.organization_id = scope.organization_id(),
          .outlet_id = window.outlet_id,
          .date_from = window.date_from.value_or(util::Timestamp{}),
          .date_to = window.date_to.value_or(util::Timestamp{})};
}

// A share of a whole in percent; 0 of nothing.
double Percentage(util::Money part, util::Money whole) {
  // A negative whole gives 0 as well, so no share is divided by it.
  if (whole.cents() <= 0) return 0;
  // Both sides become double before dividing, since whole cents would truncate: 2500 of 10000
  // cents gives 25, not 0. The result is not rounded.
  return static_cast<double>(part.cents()) / static_cast<double>(whole.cents()) * 100;
}

// Money per count, 0 for no count.
double Average(util::Money total, std::int64_t count) {
  if (count <= 0) return 0;
  return total.ToDouble() / static_cast<double>(count);
}

}  // namespace

util::Result<models::PaymentMethodAnalyticsResponse>
AnalyticsProcessorImpl::GetPaymentMethodAnalytics(
    const util::OrganizationScope& scope, const models::PaymentMethodAnalyticsRequest& request) {
  models::PaymentMethodAnalyticsResponse response;
  response.window = Echo(scope, request.window);
  // Only echoed: the query below takes no grouping.
  response.group_by = request.group_by;
  util::Result<std::vector<entities::PaymentMethodAnalytics>> rows =
      analytics_->GetPaymentMethodAnalytics(*db_, scope, response.window.outlet_id,
                                            response.window.date_from, response.window.date_to);
  if (!rows.ok()) return rows.error().Wrap("failed to get payment method analytics");
  models::PaymentMethodSummary& summary = response.summary;
  // An order paid with two methods counts once for each.
  for (const entities::PaymentMethodAnalytics& row : *rows) {
    summary.total_amount += row.total_amount;
    summary.total_orders += row.order_count;
    summary.total_payments += row.payment_count;
  }
  // Because total_orders adds up the counts per method, one order paid 60 by one method and 40 by
  // another counts as 2 and averages 50, not 100.
  summary.average_order_value = Average(summary.total_amount, summary.total_orders);
  response.data.reserve(rows->size());
  for (entities::PaymentMethodAnalytics& row : *rows) {
    // Needs the finished total, hence the second pass over the rows. It is also taken before the
    // row is moved from, because the initializer below fills method first.
    const double share = Percentage(row.total_amount, summary.total_amount);
    response.data.push_back({.method = std::move(row), .percentage = share});
  }
  return response;
}

util::Result<models::SalesAnalyticsResponse> AnalyticsProcessorImpl::GetSalesAnalytics(
    const util::OrganizationScope& scope, const models::SalesAnalyticsRequest& request) {
  models::SalesAnalyticsResponse response;
  response.window = Echo(scope, request.window);
  // The default is settled before the query, so the answer names the grouping actually used.
  response.group_by = request.group_by.empty() ? "day" : request.group_by;
  util::Result<std::vector<entities::SalesAnalytics>> rows = analytics_->GetSalesAnalytics(
      *db_, scope, response.window.outlet_id, response.window.date_from, response.window.date_to,
      response.group_by);
  if (!rows.ok()) return rows.error().Wrap("failed to get sales analytics");
  models::SalesSummary& summary = response.summary;
  for (const entities::SalesAnalytics& row : *rows) {
    summary.total_sales += row.sales;
    summary.total_orders += row.orders;
    summary.total_items += row.items;
    summary.total_tax += row.tax;
    summary.total_discount += row.discount;
    summary.net_sales += row.net_sales;
  }
  // Based on total_sales, not net_sales.
  summary.average_order_value = Average(summary.total_sales, summary.total_orders);
  // Moved only now, as the loop above still had to read the rows.
  response.data = std::move(*rows);
  return response;
}

util::Result<models::ProductAnalyticsResponse> AnalyticsProcessorImpl::GetProductAnalytics(
    const util::OrganizationScope& scope, const models::ProductAnalyticsRequest& request) {
  models::ProductAnalyticsResponse response;
  response.window = Echo(scope, request.window);
  util::Result<std::vector<entities::ProductAnalytics>> rows = analytics_->GetProductAnalytics(
      *db_, scope, response.window.outlet_id, response.window.date_from, response.window.date_to,
      request.limit);
  if (!rows.ok()) return rows.error().Wrap("failed to get product analytics");
  response.data = std::move(*rows);
  return response;
}

util::Result<models::DashboardAnalyticsResponse> AnalyticsProcessorImpl::GetDashboardAnalytics(
    const util::OrganizationScope& scope, const models::DashboardAnalyticsRequest& request) {
  models::DashboardAnalyticsResponse response;
  response.window = Echo(scope, request.window);
  // A reference into response, so the window must not be reassigned while the steps below read it.
  const models::AnalyticsEcho& window = response.window;
  util::Result<entities::DashboardOverview> overview = analytics_->GetDashboardOverview(
      *db_, scope, window.outlet_id, window.date_from, window.date_to);
  if (!overview.ok()) return overview.error().Wrap("failed to get dashboard overview");
  response.overview = *overview;

  // Goes through the public report, so a failure here is wrapped twice, first by that report and
  // then by the dashboard.
  util::Result<models::ProductAnalyticsResponse> top =
      GetProductAnalytics(scope, {.window = request.window, .limit = 5});
  if (!top.ok()) return top.error().Wrap("failed to get top products");
  response.top_products = std::move(top->data);

  util::Result<models::PaymentMethodAnalyticsResponse> methods =
      GetPaymentMethodAnalytics(scope, {.window = request.window, .group_by = "day"});
  if (!methods.ok()) return methods.error().Wrap("failed to get payment methods");
  response.payment_methods = std::move(methods->data);

  // The last seven days up to the window's end; a window that ended longer
  // ago than that gets the seven days before its end instead of a failure.
  constexpr auto kRecentDays = std::chrono::days(7);
  util::Timestamp recent_from = clock_->Now() - kRecentDays;
  // Keeps the start from passing the end. With now at 20 June, an end of 15 June keeps the start
  // at 13 June, while an end of 1 June moves it to 25 May.
  if (recent_from > window.date_to) recent_from = window.date_to - kRecentDays;
  // The window's own date_from is not used, so recent sales can begin before the period the rest
  // of the dashboard covers.
  util::Result<models::SalesAnalyticsResponse> recent =
      GetSalesAnalytics(scope, {.window = {.outlet_id = window.outlet_id,
                                           .date_from = recent_from,
                                           .date_to = window.date_to},
                                .group_by = "day"});
  if (!recent.ok()) return recent.error().Wrap("failed to get recent sales");
  response.recent_sales = std::move(recent->data);
  return response;
}

util::Result<models::ProfitLossAnalyticsResponse> AnalyticsProcessorImpl::GetProfitLossAnalytics(
    const util::OrganizationScope& scope, const models::ProfitLossAnalyticsRequest& request) {
  models::ProfitLossAnalyticsResponse response;
  response.window = Echo(scope, request.window);
  response.group_by = request.group_by;
  util::Result<entities::ProfitLossAnalytics> report = analytics_->GetProfitLossAnalytics(
      *db_, scope, response.window.outlet_id, response.window.date_from, response.window.date_to,
      response.group_by);
  if (!report.ok()) return report.error().Wrap("failed to get profit/loss analytics");
  // The totals come from the repository's report as they are; nothing is added up from the rows
  // here.
  response.summary = report->summary;
  response.data = std::move(report->data);
  response.product_data = std::move(report->product_data);
  return response;
}

}  // namespace processor
