#pragma once

#include <optional>
#include <string>
#include <vector>

#include "internal/entities/analytics.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace models {

// What every report reads: the outlet it narrows to (none: the whole
// organization) and the window; a date that did not read is unset.
struct AnalyticsWindow {
  std::optional<util::Uuid> outlet_id;
  std::optional<util::Timestamp> date_from;
  std::optional<util::Timestamp> date_to;
};

struct PaymentMethodAnalyticsRequest {
  AnalyticsWindow window;
  std::string group_by = "day";
};
struct SalesAnalyticsRequest {
  AnalyticsWindow window;
  std::string group_by = "day";
};
struct ProductAnalyticsRequest {
  AnalyticsWindow window;
  int limit = 10;
};
struct DashboardAnalyticsRequest {
  AnalyticsWindow window;
};
struct ProfitLossAnalyticsRequest {
  AnalyticsWindow window;
  std::string group_by = "day";
};

// The report rows are the repository's rows as they stand; a payment
// method's row adds its share of the total.
using SalesAnalyticsData = entities::SalesAnalytics;
using ProductAnalyticsData = entities::ProductAnalytics;
using DashboardOverview = entities::DashboardOverview;
using ProfitLossSummary = entities::ProfitLossSummary;
using ProfitLossData = entities::ProfitLossData;
using ProductProfitData = entities::ProductProfitData;

struct PaymentMethodAnalyticsData {
  entities::PaymentMethodAnalytics method;
  double percentage = 0;
};

struct PaymentMethodSummary {
  util::Money total_amount;
  std::int64_t total_orders = 0;
  std::int64_t total_payments = 0;
  double average_order_value = 0;
};

// The window actually used; every response echoes it with the caller's organization.
struct AnalyticsEcho {
  util::Uuid organization_id;
  std::optional<util::Uuid> outlet_id;
  util::Timestamp date_from;
  util::Timestamp date_to;
};

struct PaymentMethodAnalyticsResponse {
  AnalyticsEcho window;
  std::string group_by;
  PaymentMethodSummary summary;
  std::vector<PaymentMethodAnalyticsData> data;
};

struct SalesSummary {
  util::Money total_sales;
  std::int64_t total_orders = 0;
  std::int64_t total_items = 0;
  double average_order_value = 0;
  util::Money total_tax;
  util::Money total_discount;
  util::Money net_sales;
};

struct SalesAnalyticsResponse {
  AnalyticsEcho window;
  std::string group_by;
  SalesSummary summary;
  std::vector<SalesAnalyticsData> data;
};

struct ProductAnalyticsResponse {
  AnalyticsEcho window;
  std::vector<ProductAnalyticsData> data;
};

struct DashboardAnalyticsResponse {
  AnalyticsEcho window;
  DashboardOverview overview;
  std::vector<ProductAnalyticsData> top_products;
  std::vector<PaymentMethodAnalyticsData> payment_methods;
  std::vector<SalesAnalyticsData> recent_sales;
};

struct ProfitLossAnalyticsResponse {
  AnalyticsEcho window;
  std::string group_by;
  ProfitLossSummary summary;
  std::vector<ProfitLossData> data;
  std::vector<ProductProfitData> product_data;
};

}  // namespace models
