/*
 * Computes the sales, payment, product, profit and dashboard reports from orders, their lines and
 * their payments. Each report builds its conditions through Scoped, which limits it to one
 * organization and a time window, appends them to a fixed SELECT text, and maps the rows by column
 * name into entities. Values travel as bound parameters, while the grouping word merely selects
 * one of a few fixed SQL expressions. The profit report runs three queries over the same
 * conditions, the others one. Placeholders are numbered as values are bound, so conditions and
 * parameters must come from the same Conditions object.
 */
#include "internal/repository/analytics_repository.h"

#include <stdexcept>
#include <string>

#include "internal/db/statement.h"

namespace repository {
namespace {

// One word for three columns: an order's status, an order's payment status and the status of a
// single payment.
constexpr std::string_view kCompleted = "completed";

// The conditions every report starts from, values bound in this order: the
// organization, then what the report adds (extra), then the window on
// time_column, then the outlet when one is named.
template <typename Extra>
db::Conditions Scoped(const util::OrganizationScope& scope,
                      const std::optional<util::Uuid>& outlet_id, std::string_view time_column,
                      util::Timestamp date_from, util::Timestamp date_to, Extra extra) {
  // For NotVoided with an outlet the values are: organization first, void flag second, window
  // start third, window end fourth, outlet fifth. The column names assume that the query calls the
  // orders table o.
  db::Conditions where;
  where.Equals("o.organization_id", db::P(scope.organization_id()));
  extra(where);
  // Bind stores the value and returns its placeholder, needed here because both bounds go into one
  // condition. Both ends are inclusive: an order made exactly at date_to counts.
  const std::string from = where.Bind(db::P(date_from));
  const std::string to = where.Bind(db::P(date_to));
  where.And(std::string(time_column) + " >= " + from + " AND " + std::string(time_column) +
            " <= " + to);
  // Without an outlet the report covers all outlets of the organization.
  if (outlet_id.has_value()) where.Equals("o.outlet_id", db::P(*outlet_id));
  return where;
}

// Conditions of the sales and product reports. Refunded orders stay in, unlike in Profitable, so
// the figures of the two kinds of report need not agree.
db::Conditions NotVoided(const util::OrganizationScope& scope,
                         const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from,
                         util::Timestamp date_to) {
  return Scoped(scope, outlet_id, "o.created_at", date_from, date_to,
                [](db::Conditions& where) { where.Equals("o.is_void", db::P(false)); });
}

// Completed, paid orders that are neither voided nor refunded.
db::Conditions Profitable(const util::OrganizationScope& scope,
                          const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from,
                          util::Timestamp date_to) {
  // The two flags are written as literals and bind nothing, so the window start is the fourth
  // value here, after the organization and the two statuses.
  return Scoped(scope, outlet_id, "o.created_at", date_from, date_to, [](db::Conditions& where) {
    where.Equals("o.status", db::P(kCompleted));
    where.Equals("o.payment_status", db::P(kCompleted));
    where.And("o.is_void = false AND o.is_refund = false");
  });
}

// The bucket of an order's time; group_by only chooses among these texts.
std::string_view SalesBucket(std::string_view group_by) {
  // DATE_TRUNC moves a time back to the start of its unit: 14:35 falls into the 14:00 bucket, and
  // a week starts on Monday.
  if (group_by == "hour") return "DATE_TRUNC('hour', o.created_at)";
  if (group_by == "week") return "DATE_TRUNC('week', o.created_at)";
  if (group_by == "month") return "DATE_TRUNC('month', o.created_at)";
  // "day", an empty word and an unknown word all end here, so a bad group_by gives days and not an
  // error.
  return "DATE(o.created_at)";
}
// Differs from SalesBucket in the daily case alone: there it yields a time stamp where the sales
// report yields a plain date. BucketStart reads both forms.
std::string_view ProfitLossBucket(std::string_view group_by) {
  if (group_by == "hour" || group_by == "week" || group_by == "month") return SalesBucket(group_by);
  return "DATE_TRUNC('day', o.created_at)";
}

// A bucket's start: DATE(...) answers a date, DATE_TRUNC a time stamp.
util::Timestamp BucketStart(const db::Row& row) {
  const std::string text = row.Text("date");
  // The length tells the forms apart: YYYY-MM-DD has ten characters, and a time stamp is longer
  // because the time of day follows.
  const std::optional<util::Timestamp> start =
      text.size() == 10 ? util::ParseDate(text) : util::ParseTimestamp(text);
  // Text that parses as neither form leaves as an exception, not as a Result error, so callers
  // that only test ok() do not see it.
  if (!start.has_value()) throw std::logic_error("bucket is not a time: " + text);
  return *start;
}

// Each order counts once: its lines are summed per order first, so an order
// with n lines adds its totals once, not n times, and its units as items.
constexpr std::string_view kSalesSelect =
    " as date, COALESCE(SUM(o.total_amount), 0) as sales, COUNT(o.id) as orders, "
    "COALESCE(SUM(o.items), 0) as items, COALESCE(SUM(o.tax_amount), 0) as tax, "
    "COALESCE(SUM(o.discount_amount), 0) as discount, "
    "COALESCE(SUM(o.total_amount - o.tax_amount - o.discount_amount), 0) as net_sales";
// The inner query of the sales report, one row per order once grouped. An order of 100 with lines
// of 2 and 3 units gives a single row with total 100 and items 5; joined without this step it
// would add 200. The LEFT JOIN keeps orders that have no lines; their items are null, which the
// outer SUM passes over.
constexpr std::string_view kSalesOrders =
    "SELECT o.id, o.created_at, o.total_amount, o.tax_amount, o.discount_amount, "
    "SUM(oi.quantity) AS items FROM orders o LEFT JOIN order_items oi ON o.id = oi.order_id";

// An order paid in two parts by the same method counts as one order and two payments, hence the
// DISTINCT. The inner joins leave out methods without a matching payment.
constexpr std::string_view kPaymentMethodSql =
    "SELECT pm.id as payment_method_id, pm.name as payment_method_name, "
    "pm.type as payment_method_type, COALESCE(SUM(p.amount), 0) as total_amount, "
    "COUNT(DISTINCT p.order_id) as order_count, COUNT(p.id) as payment_count "
    "FROM payments p JOIN payment_methods pm ON p.payment_method_id = pm.id "
    "JOIN orders o ON p.order_id = o.id";

// The average price is revenue divided by units, so large lines weigh more: 2 units for 20 and 3
// units for 45 give 65 / 5 = 13. The CASE avoids a division by zero when the quantities sum to
// nothing. A product on two lines of one order counts that order once.
constexpr std::string_view kProductSql =
    "SELECT p.id as product_id, p.name as product_name, c.id as category_id, "
    "c.name as category_name, COALESCE(SUM(oi.quantity), 0) as quantity_sold, "
    "COALESCE(SUM(oi.total_price), 0) as revenue, "
    "CASE WHEN SUM(oi.quantity) > 0 THEN COALESCE(SUM(oi.total_price), 0) / SUM(oi.quantity) "
    "ELSE 0 END as average_price, COUNT(DISTINCT oi.order_id) as order_count "
    "FROM order_items oi JOIN products p ON oi.product_id = p.id "
    "JOIN categories c ON p.category_id = c.id JOIN orders o ON oi.order_id = o.id";

// Voiding is tested inside each aggregate, because a WHERE condition would also remove the orders
// that voided_orders has to count. Orders of 100 and 50 plus a voided one of 30 give sales 150,
// orders 2, average 75 and voided 1. A CASE without ELSE yields null, which COUNT skips; customers
// are likewise counted only where customer_id is set.
constexpr std::string_view kOverviewSql =
    "SELECT COALESCE(SUM(CASE WHEN o.is_void = false THEN o.total_amount ELSE 0 END), 0) "
    "as total_sales, COUNT(CASE WHEN o.is_void = false THEN o.id END) as total_orders, "
    "CASE WHEN COUNT(CASE WHEN o.is_void = false THEN o.id END) > 0 THEN "
    "COALESCE(SUM(CASE WHEN o.is_void = false THEN o.total_amount ELSE 0 END), 0) / "
    "COUNT(CASE WHEN o.is_void = false THEN o.id END) ELSE 0 END as average_order_value, "
    "COUNT(DISTINCT o.customer_id) as total_customers, "
    "COUNT(CASE WHEN o.is_void = true THEN o.id END) as voided_orders, "
    "COUNT(CASE WHEN o.is_refund = true THEN o.id END) as refunded_orders FROM orders o";

// The margin divides gross profit by revenue, the profitability ratio divides it by cost: revenue
// 200 and cost 160 give a gross profit of 40, a margin of 20 and a ratio of 25. Without GROUP BY
// the query answers one row even when no order matches. The sums are null then, COALESCE turns
// them into 0, and the CASE tests fail and give 0 as well.
constexpr std::string_view kProfitSummarySql =
    "SELECT COALESCE(SUM(o.total_amount), 0) as total_revenue, "
    "COALESCE(SUM(o.total_cost), 0) as total_cost, "
    "COALESCE(SUM(o.total_amount - o.total_cost), 0) as gross_profit, "
    "CASE WHEN SUM(o.total_amount) > 0 THEN (SUM(o.total_amount - o.total_cost) / "
    "SUM(o.total_amount)) * 100 ELSE 0 END as gross_profit_margin, "
    "COALESCE(SUM(o.tax_amount), 0) as total_tax, "
    "COALESCE(SUM(o.discount_amount), 0) as total_discount, "
    "COALESCE(SUM(o.total_amount - o.total_cost - o.discount_amount), 0) as net_profit, "
    "CASE WHEN SUM(o.total_amount) > 0 THEN (SUM(o.total_amount - o.total_cost - "
    "o.discount_amount) / SUM(o.total_amount)) * 100 ELSE 0 END as net_profit_margin, "
    "COUNT(o.id) as total_orders, CASE WHEN COUNT(o.id) > 0 THEN SUM(o.total_amount - "
    "o.total_cost - o.discount_amount) / COUNT(o.id) ELSE 0 END as average_profit, "
    "CASE WHEN SUM(o.total_cost) > 0 THEN (SUM(o.total_amount - o.total_cost) / "
    "SUM(o.total_cost)) * 100 ELSE 0 END as profitability_ratio FROM orders o";

// Continues a SELECT that already holds the bucket expression, hence the leading " as date". The
// formulas repeat those of kProfitSummarySql for each bucket; change them together, or the series
// no longer adds up to the summary.
constexpr std::string_view kProfitSeriesSelect =
    " as date, COALESCE(SUM(o.total_amount), 0) as revenue, "
    "COALESCE(SUM(o.total_cost), 0) as cost, "
    "COALESCE(SUM(o.total_amount - o.total_cost), 0) as gross_profit, "
    "CASE WHEN SUM(o.total_amount) > 0 THEN (SUM(o.total_amount - o.total_cost) / "
    "SUM(o.total_amount)) * 100 ELSE 0 END as gross_profit_margin, "
    "COALESCE(SUM(o.tax_amount), 0) as tax, COALESCE(SUM(o.discount_amount), 0) as discount, "
    "COALESCE(SUM(o.total_amount - o.total_cost - o.discount_amount), 0) as net_profit, "
    "CASE WHEN SUM(o.total_amount) > 0 THEN (SUM(o.total_amount - o.total_cost - "
    "o.discount_amount) / SUM(o.total_amount)) * 100 ELSE 0 END as net_profit_margin, "
    "COUNT(o.id) as orders FROM orders o";

// Works on the amounts of order lines, not on order totals. Here average_price is the plain mean
// over lines, whatever their quantity: 1 unit at 10 and 9 units at 20 give 15, where kProductSql
// would give 19. The sums need no COALESCE for empty groups, since a group exists only when it has
// a line.
constexpr std::string_view kProfitProductsSql =
    "SELECT p.id as product_id, p.name as product_name, c.id as category_id, "
    "c.name as category_name, SUM(oi.quantity) as quantity_sold, "
    "SUM(oi.total_price) as revenue, SUM(oi.total_cost) as cost, "
    "SUM(oi.total_price - oi.total_cost) as gross_profit, "
    "CASE WHEN SUM(oi.total_price) > 0 THEN (SUM(oi.total_price - oi.total_cost) / "
    "SUM(oi.total_price)) * 100 ELSE 0 END as gross_profit_margin, "
    "AVG(oi.unit_price) as average_price, AVG(oi.unit_cost) as average_cost, "
    "AVG(oi.unit_price - oi.unit_cost) as profit_per_unit "
    "FROM order_items oi JOIN orders o ON oi.order_id = o.id "
    "JOIN products p ON oi.product_id = p.id JOIN categories c ON p.category_id = c.id";

// Grouping by the ids keeps products of the same name apart; the names are listed because the
// SELECT shows them.
constexpr std::string_view kByProduct = " GROUP BY p.id, p.name, c.id, c.name";

// The element type of the vector is whatever the mapper returns for a row. A failed query passes
// its error on; a query without matches is a success with an empty vector.
template <typename Mapper>
auto SelectAll(db::Executor& executor, const std::string& sql, const db::Params& params, Mapper map)
    -> util::Result<std::vector<decltype(map(std::declval<db::Row>()))>> {
  util::Result<db::Rows> rows = executor.Exec(sql, params);
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, map);
}

// Like the mappers below, this finds columns by the aliases of its SELECT text, so renaming an
// alias means changing both places.
entities::PaymentMethodAnalytics PaymentMethodFromRow(const db::Row& row) {
  return {.payment_method_id = row.Uuid("payment_method_id"),
          .payment_method_name = row.Text("payment_method_name"),
          .payment_method_type = row.Text("payment_method_type"),
          .total_amount = row.Money("total_amount"),
          .order_count = row.Int("order_count"),
          .payment_count = row.Int("payment_count")};
}

// Serves the sales query, whose date is either a plain date or a time stamp, so it goes through
// BucketStart.
entities::SalesAnalytics SalesFromRow(const db::Row& row) {
  return {.date = BucketStart(row),
          .sales = row.Money("sales"),
          .orders = row.Int("orders"),
          .items = row.Int("items"),
          .tax = row.Money("tax"),
          .discount = row.Money("discount"),
          .net_sales = row.Money("net_sales")};
}

entities::ProductAnalytics ProductFromRow(const db::Row& row) {
  return {.product_id = row.Uuid("product_id"),
          .product_name = row.Text("product_name"),
          .category_id = row.Uuid("category_id"),
          .category_name = row.Text("category_name"),
          .quantity_sold = row.Int("quantity_sold"),
          .revenue = row.Money("revenue"),
          .average_price = row.Double("average_price"),
          .order_count = row.Int("order_count")};
}

// The average is read as a double because dividing a sum by a count need not come out even; the
// sums stay Money.
entities::DashboardOverview OverviewFromRow(const db::Row& row) {
  return {.total_sales = row.Money("total_sales"),
          .total_orders = row.Int("total_orders"),
          .average_order_value = row.Double("average_order_value"),
          .total_customers = row.Int("total_customers"),
          .voided_orders = row.Int("voided_orders"),
          .refunded_orders = row.Int("refunded_orders")};
}

entities::ProfitLossSummary ProfitSummaryFromRow(const db::Row& row) {
  return {.total_revenue = row.Money("total_revenue"),
          .total_cost = row.Money("total_cost"),
          .gross_profit = row.Money("gross_profit"),
          .gross_profit_margin = row.Double("gross_profit_margin"),
          .total_tax = row.Money("total_tax"),
          .total_discount = row.Money("total_discount"),
          .net_profit = row.Money("net_profit"),
          .net_profit_margin = row.Double("net_profit_margin"),
          .total_orders = row.Int("total_orders"),
          .average_profit = row.Double("average_profit"),
          .profitability_ratio = row.Double("profitability_ratio")};
}

// The percentages arrive computed by the database and already multiplied by 100, so 20 means 20
// percent.
entities::ProfitLossData ProfitSeriesFromRow(const db::Row& row) {
  return {.date = BucketStart(row),
          .revenue = row.Money("revenue"),
          .cost = row.Money("cost"),
          .gross_profit = row.Money("gross_profit"),
          .gross_profit_margin = row.Double("gross_profit_margin"),
          .tax = row.Money("tax"),
          .discount = row.Money("discount"),
          .net_profit = row.Money("net_profit"),
          .net_profit_margin = row.Double("net_profit_margin"),
          .orders = row.Int("orders")};
}

entities::ProductProfitData ProductProfitFromRow(const db::Row& row) {
  return {.product_id = row.Uuid("product_id"),
          .product_name = row.Text("product_name"),
          .category_id = row.Uuid("category_id"),
          .category_name = row.Text("category_name"),
          .quantity_sold = row.Int("quantity_sold"),
          .revenue = row.Money("revenue"),
          .cost = row.Money("cost"),
          .gross_profit = row.Money("gross_profit"),
          .gross_profit_margin = row.Double("gross_profit_margin"),
          .average_price = row.Double("average_price"),
          .average_cost = row.Double("average_cost"),
          .profit_per_unit = row.Double("profit_per_unit")};
}

}  // namespace

util::Result<entities::DashboardOverview> AnalyticsRepositoryImpl::GetDashboardOverview(
    db::Executor& executor, const util::OrganizationScope& scope,
    const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from,
    util::Timestamp date_to) {
  // Adds no condition of its own: voided and refunded orders must reach kOverviewSql, which sorts
  // them out itself.
  const db::Conditions where =
      Scoped(scope, outlet_id, "o.created_at", date_from, date_to, [](db::Conditions&) {});
  return db::QueryOne(executor, std::string(kOverviewSql) + where.Where(), where.params(),
                      OverviewFromRow);
}

util::Result<std::vector<entities::PaymentMethodAnalytics>>
AnalyticsRepositoryImpl::GetPaymentMethodAnalytics(db::Executor& executor,
                                                   const util::OrganizationScope& scope,
                                                   const std::optional<util::Uuid>& outlet_id,
                                                   util::Timestamp date_from,
                                                   util::Timestamp date_to) {
  // The window is on the payment's time, not the order's: an order placed before date_from but
  // paid inside the window is included. The order is joined for its organization and outlet.
  const db::Conditions where =
      Scoped(scope, outlet_id, "p.created_at", date_from, date_to,
             [](db::Conditions& where) { where.Equals("p.status", db::P(kCompleted)); });
  return SelectAll(executor,
                   std::string(kPaymentMethodSql) + where.Where() +
                       " GROUP BY pm.id, pm.name, pm.type ORDER BY total_amount DESC",
                   where.params(), PaymentMethodFromRow);
}

util::Result<std::vector<entities::ProductAnalytics>> AnalyticsRepositoryImpl::GetProductAnalytics(
    db::Executor& executor, const util::OrganizationScope& scope,
    const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from, util::Timestamp date_to,
    int limit) {
  db::Conditions where = NotVoided(scope, outlet_id, date_from, date_to);
  // Bound after the conditions, so the limit takes the last placeholder and the earlier numbers
  // stay valid. It has to happen before where.params() is handed over, or the query would lack a
  // value.
  const std::string limit_param = where.Bind(db::P(limit));
  return SelectAll(executor,
                   std::string(kProductSql) + where.Where() + std::string(kByProduct) +
                       " ORDER BY revenue DESC LIMIT " + limit_param,
                   where.params(), ProductFromRow);
}

util::Result<entities::ProfitLossAnalytics> AnalyticsRepositoryImpl::GetProfitLossAnalytics(
    db::Executor& executor, const util::OrganizationScope& scope,
    const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from, util::Timestamp date_to,
    std::string_view group_by) {
  // These conditions serve all three queries below with the same parameters, so none of them may
  // bind a value of its own without a separate Conditions object. The first query that fails ends
  // the report; no partial result is returned.
  const db::Conditions where = Profitable(scope, outlet_id, date_from, date_to);
  util::Result<entities::ProfitLossSummary> summary =
      db::QueryOne(executor, std::string(kProfitSummarySql) + where.Where(), where.params(),
                   ProfitSummaryFromRow);
  if (!summary.ok()) return summary.error();
  // The same text goes into SELECT, GROUP BY and ORDER BY, so that the selected date is exactly
  // the expression grouped on. Buckets without orders give no row; gaps are not filled.
  const std::string bucket(ProfitLossBucket(group_by));
  util::Result<std::vector<entities::ProfitLossData>> series =
      SelectAll(executor,
                "SELECT " + bucket + std::string(kProfitSeriesSelect) + where.Where() +
                    " GROUP BY " + bucket + " ORDER BY " + bucket,
                where.params(), ProfitSeriesFromRow);
  if (!series.ok()) return series.error();
  // Holds the 20 products with the highest gross profit, so with more products than that its rows
  // do not add up to the summary.
  util::Result<std::vector<entities::ProductProfitData>> products =
      SelectAll(executor,
                std::string(kProfitProductsSql) + where.Where() + std::string(kByProduct) +
                    " ORDER BY gross_profit DESC LIMIT 20",
                where.params(), ProductProfitFromRow);
  if (!products.ok()) return products.error();
  return entities::ProfitLossAnalytics{
      .summary = *summary, .data = std::move(*series), .product_data = std::move(*products)};
}

util::Result<std::vector<entities::SalesAnalytics>> AnalyticsRepositoryImpl::GetSalesAnalytics(
    db::Executor& executor, const util::OrganizationScope& scope,
    const std::optional<util::Uuid>& outlet_id, util::Timestamp date_from, util::Timestamp date_to,
    std::string_view group_by) {
  const db::Conditions where = NotVoided(scope, outlet_id, date_from, date_to);
  // The conditions belong inside the subquery, where o is the orders table. The subquery is named
  // o again so that the bucket and kSalesSelect can refer to its columns in the same way. GROUP BY
  // date means the alias of the bucket; an inner column called date would take its place.
  return SelectAll(executor,
                   "SELECT " + std::string(SalesBucket(group_by)) + std::string(kSalesSelect) +
                       " FROM (" + std::string(kSalesOrders) + where.Where() +
                       " GROUP BY o.id) o GROUP BY date ORDER BY date ASC",
                   where.params(), SalesFromRow);
}

}  // namespace repository
