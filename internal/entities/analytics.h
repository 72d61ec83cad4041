/*
 * Plain value records that carry aggregated figures, with no methods or checks of their own.
 * Profit is held at three grains, as one overall summary, as rows by date and as rows by product,
 * and ProfitLossAnalytics bundles them. Counts and ratios start at 0, so an unfilled one reads as
 * no activity.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/util/money.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// The rows of the read-only reports. Sums of money columns stay in cents;
// averages, margins and ratios are divisions the database computed.

struct PaymentMethodAnalytics {
  util::Uuid payment_method_id;
  std::string payment_method_name;
  std::string payment_method_type;
  util::Money total_amount;
  std::int64_t order_count = 0;
  std::int64_t payment_count = 0;
};

struct SalesAnalytics {
  util::Timestamp date;  // the start of the bucket
  util::Money sales;
  std::int64_t orders = 0;
  std::int64_t items = 0;
  util::Money tax;
  util::Money discount;
  util::Money net_sales;
};

struct ProductAnalytics {
  util::Uuid product_id;
  std::string product_name;
  // Not optional: a NULL category read through Row::Uuid arrives as the all-zero UUID.
  util::Uuid category_id;
  std::string category_name;
  std::int64_t quantity_sold = 0;
  util::Money revenue;
  double average_price = 0;
  std::int64_t order_count = 0;
};

struct DashboardOverview {
  util::Money total_sales;
  std::int64_t total_orders = 0;
  // An SQL average over no rows is NULL, which Row::Double turns into 0, the same as this default.
  double average_order_value = 0;
  std::int64_t total_customers = 0;
  std::int64_t voided_orders = 0;
  std::int64_t refunded_orders = 0;
};

struct ProfitLossSummary {
  util::Money total_revenue;
  util::Money total_cost;
  // Stored, not derived on access: changing revenue or cost afterwards leaves this and the margins
  // as they were.
  util::Money gross_profit;
  double gross_profit_margin = 0;
  util::Money total_tax;
  util::Money total_discount;
  util::Money net_profit;
  double net_profit_margin = 0;
  std::int64_t total_orders = 0;
  double average_profit = 0;
  double profitability_ratio = 0;
};

struct ProfitLossData {
  util::Timestamp date;
  util::Money revenue;
  util::Money cost;
  util::Money gross_profit;
  double gross_profit_margin = 0;
  util::Money tax;
  util::Money discount;
  util::Money net_profit;
  double net_profit_margin = 0;
  std::int64_t orders = 0;
};

struct ProductProfitData {
  util::Uuid product_id;
  std::string product_name;
  util::Uuid category_id;
  std::string category_name;
  std::int64_t quantity_sold = 0;
  util::Money revenue;
  util::Money cost;
  util::Money gross_profit;
  double gross_profit_margin = 0;
  // A double because a quotient need not fall on a whole cent: 10.00 over 3 units is 3.333...
  double average_price = 0;
  double average_cost = 0;
  double profit_per_unit = 0;
};

// Nothing here ties the summary to the sums of the two lists, and either list may be empty.
struct ProfitLossAnalytics {
  ProfitLossSummary summary;
  std::vector<ProfitLossData> data;
  std::vector<ProductProfitData> product_data;
};

}  // namespace entities
