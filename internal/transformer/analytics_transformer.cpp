#include "internal/transformer/analytics_transformer.h"

#include <vector>

namespace transformer {
namespace {

using contract::Json;

double Number(util::Money amount) { return amount.ToDouble(); }

// The keys every report starts with.
Json Window(const models::AnalyticsEcho& window) {
  Json body{{"organization_id", window.organization_id.ToString()}};
  if (window.outlet_id.has_value()) body["outlet_id"] = window.outlet_id->ToString();
  body["date_from"] = util::FormatRfc3339(window.date_from);
  body["date_to"] = util::FormatRfc3339(window.date_to);
  return body;
}

// The rows as an array, or null (empty_as_array: []) when there are none.
template <typename Row, typename Write>
Json List(const std::vector<Row>& rows, Write write, bool empty_as_array = false) {
  if (rows.empty()) return empty_as_array ? Json::array() : Json();
  Json items = Json::array();
  for (const Row& row : rows) items.push_back(write(row));
  return items;
}

Json PaymentMethodRow(const models::PaymentMethodAnalyticsData& row) {
  return {{"payment_method_id", row.method.payment_method_id.ToString()},
          {"payment_method_name", row.method.payment_method_name},
          {"payment_method_type", row.method.payment_method_type},
          {"total_amount", Number(row.method.total_amount)},
          {"order_count", row.method.order_count},
          {"payment_count", row.method.payment_count},
          {"percentage", row.percentage}};
}

Json SalesRow(const models::SalesAnalyticsData& row) {
  return {{"date", util::FormatRfc3339(row.date)},
          {"sales", Number(row.sales)},
          {"orders", row.orders},
          {"items", row.items},
          {"tax", Number(row.tax)},
          {"discount", Number(row.discount)},
          {"net_sales", Number(row.net_sales)}};
}

Json ProductRow(const models::ProductAnalyticsData& row) {
  return {{"product_id", row.product_id.ToString()},   {"product_name", row.product_name},
          {"category_id", row.category_id.ToString()}, {"category_name", row.category_name},
          {"quantity_sold", row.quantity_sold},        {"revenue", Number(row.revenue)},
          {"average_price", row.average_price},        {"order_count", row.order_count}};
}

Json ProfitRow(const models::ProfitLossData& row) {
  return {{"date", util::FormatRfc3339(row.date)},
          {"revenue", Number(row.revenue)},
          {"cost", Number(row.cost)},
          {"gross_profit", Number(row.gross_profit)},
          {"gross_profit_margin", row.gross_profit_margin},
          {"tax", Number(row.tax)},
          {"discount", Number(row.discount)},
          {"net_profit", Number(row.net_profit)},
          {"net_profit_margin", row.net_profit_margin},
          {"orders", row.orders}};
}

Json ProductProfitRow(const models::ProductProfitData& row) {
  return {{"product_id", row.product_id.ToString()},
          {"product_name", row.product_name},
          {"category_id", row.category_id.ToString()},
          {"category_name", row.category_name},
          {"quantity_sold", row.quantity_sold},
          {"revenue", Number(row.revenue)},
          {"cost", Number(row.cost)},
          {"gross_profit", Number(row.gross_profit)},
          {"gross_profit_margin", row.gross_profit_margin},
          {"average_price", row.average_price},
          {"average_cost", row.average_cost},
          {"profit_per_unit", row.profit_per_unit}};
}

}  // namespace

contract::AnalyticsResponse PaymentMethodAnalyticsToContract(
    const models::PaymentMethodAnalyticsResponse& report) {
  Json body = Window(report.window);
  body["group_by"] = report.group_by;
  body["summary"] = {{"total_amount", Number(report.summary.total_amount)},
                     {"total_orders", report.summary.total_orders},
                     {"total_payments", report.summary.total_payments},
                     {"average_order_value", report.summary.average_order_value}};
  body["data"] = List(report.data, PaymentMethodRow);
  return {std::move(body)};
}

contract::AnalyticsResponse SalesAnalyticsToContract(const models::SalesAnalyticsResponse& report) {
  const models::SalesSummary& summary = report.summary;
  Json body = Window(report.window);
  body["group_by"] = report.group_by;
  body["summary"] = {{"total_sales", Number(summary.total_sales)},
                     {"total_orders", summary.total_orders},
                     {"total_items", summary.total_items},
                     {"average_order_value", summary.average_order_value},
                     {"total_tax", Number(summary.total_tax)},
                     {"total_discount", Number(summary.total_discount)},
                     {"net_sales", Number(summary.net_sales)}};
  body["data"] = List(report.data, SalesRow);
  return {std::move(body)};
}

contract::AnalyticsResponse ProductAnalyticsToContract(
    const models::ProductAnalyticsResponse& report) {
  Json body = Window(report.window);
  body["data"] = List(report.data, ProductRow);
  return {std::move(body)};
}

contract::AnalyticsResponse DashboardAnalyticsToContract(
    const models::DashboardAnalyticsResponse& report) {
  const models::DashboardOverview& overview = report.overview;
  Json body = Window(report.window);
  body["overview"] = {{"total_sales", Number(overview.total_sales)},
                      {"total_orders", overview.total_orders},
                      {"average_order_value", overview.average_order_value},
                      {"total_customers", overview.total_customers},
                      {"voided_orders", overview.voided_orders},
                      {"refunded_orders", overview.refunded_orders}};
  body["top_products"] = List(report.top_products, ProductRow);
  body["payment_methods"] = List(report.payment_methods, PaymentMethodRow);
  body["recent_sales"] = List(report.recent_sales, SalesRow);
  return {std::move(body)};
}

contract::AnalyticsResponse ProfitLossAnalyticsToContract(
    const models::ProfitLossAnalyticsResponse& report) {
  const models::ProfitLossSummary& summary = report.summary;
  Json body = Window(report.window);
  body["group_by"] = report.group_by;
  body["summary"] = {{"total_revenue", Number(summary.total_revenue)},
                     {"total_cost", Number(summary.total_cost)},
                     {"gross_profit", Number(summary.gross_profit)},
                     {"gross_profit_margin", summary.gross_profit_margin},
                     {"total_tax", Number(summary.total_tax)},
                     {"total_discount", Number(summary.total_discount)},
                     {"net_profit", Number(summary.net_profit)},
                     {"net_profit_margin", summary.net_profit_margin},
                     {"total_orders", summary.total_orders},
                     {"average_profit", summary.average_profit},
                     {"profitability_ratio", summary.profitability_ratio}};
  body["data"] = List(report.data, ProfitRow, true);
  body["product_data"] = List(report.product_data, ProductProfitRow, true);
  return {std::move(body)};
}

}  // namespace transformer
