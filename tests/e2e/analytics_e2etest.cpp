// The report endpoints (GET /analytics/...) against the real server and
// PostgreSQL, over orders, payments, voids and refunds made through the API
// and then moved in time: the buckets, each order counted once, what voided
// and refunded orders count for in each report, the percentages, empty
// windows, the date forms and checks, the dashboard's recent sales, the
// guards and organization scope.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "internal/db/statement.h"
#include "internal/util/time_util.h"
#include "tests/support/envelopes.h"
#include "tests/support/order_fixture.h"
#include "tests/support/test_env.h"

namespace {

using nlohmann::ordered_json;
using testsupport::HttpAnswer;

using Caller = testsupport::CatalogueCaller;

// The failed envelope of a report: entity "AnalyticsHandler::<method>".
ordered_json ReportError(const std::string& code, const std::string& method,
                         const std::string& cause) {
  return testsupport::ErrorEnvelope(code, "AnalyticsHandler::" + method, cause);
}

// An instant written DD-MM-YYYY, the form the reports read.
std::string DayFirst(util::Timestamp instant) {
  const std::string text = util::FormatRfc3339(instant);  // YYYY-MM-DDT...
  return text.substr(8, 2) + "-" + text.substr(5, 2) + "-" + text.substr(0, 4);
}

class AnalyticsTest : public testsupport::OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetTaxRate(admin_, outlet_, 0);
    cash_ = NewPaymentMethod(admin_);
  }

  static HttpAnswer Report(const Caller& caller, const std::string& report,
                           const std::string& query) {
    return Call(caller, "GET", "/analytics/" + report + "?" + query);
  }
  HttpAnswer Report(const std::string& report, const std::string& query) const {
    return Report(admin_, report, query);
  }
  // The data of a report that must answer 200.
  ordered_json Data(const std::string& report, const std::string& query) const {
    const HttpAnswer answer = Report(report, query);
    EXPECT_EQ(answer.status, 200) << report << "?" << query << ": " << answer.body;
    return answer.status == 200 ? answer.Json()["data"] : ordered_json::object();
  }

  // A product of the admin's category at price (cost 1.00 a unit).
  std::string Product(double price, const std::string& name = {}) const {
    ordered_json fields = {{"price", price}, {"cost", 1}};
    if (!name.empty()) fields["name"] = name;
    return NewProduct(admin_, fields)["id"];
  }
  // An order of the lines at the admin's outlet, created at the given time
  // (PostgreSQL text, UTC); answers its id.
  std::string OrderAt(const std::string& created_at, const ordered_json& lines) const {
    const std::string id = Created(admin_, OrderBody(outlet_, lines))["id"];
    SetOrder(id, "created_at = '" + created_at + "+00'");
    return id;
  }
  // An order of one unit of a fresh product at price.
  std::string OrderOf(double price, const std::string& created_at) const {
    return OrderAt(created_at, ordered_json::array({Line(Product(price), 1)}));
  }
  // Pays amount with the method; the payment is dated at the order's time.
  void Pay(const std::string& order_id, double amount, const std::string& method) const {
    Paid(admin_, PaymentBody(order_id, method, amount));
    const util::Status moved =
        db::ExecOnly(*db_,
                     "UPDATE payments p SET created_at = o.created_at FROM orders o "
                     "WHERE o.id = p.order_id AND p.order_id = $1",
                     {db::P(order_id)});
    EXPECT_TRUE(moved.ok()) << moved.error().message;
  }
  void Pay(const std::string& order_id, double amount) const { Pay(order_id, amount, cash_); }

  HttpAnswer VoidOrder(const std::string& order_id) const {
    return Call(
        "POST", "/orders/void",
        ordered_json{{"order_id", order_id}, {"reason", "mistake"}, {"type", "ALL"}}.dump());
  }
  HttpAnswer RefundOrder(const std::string& order_id, double amount) const {
    return Call("POST", Order(order_id) + "/refund",
                ordered_json{{"refund_amount", amount}, {"reason", "damaged"}}.dump());
  }

  // Each row's values under the keys, joined with "|".
  static std::vector<std::string> Rows(const ordered_json& rows,
                                       const std::vector<std::string>& keys) {
    std::vector<std::string> lines;
    if (rows.is_null()) return lines;
    for (const ordered_json& row : rows) {
      std::string line;
      for (const std::string& key : keys) {
        if (!line.empty()) line += "|";
        line += row[key].is_string() ? row[key].get<std::string>() : row[key].dump();
      }
      lines.push_back(line);
    }
    return lines;
  }

  std::string cash_;
};

constexpr const char* kMarch = "date_from=01-02-2025&date_to=30-04-2025";

// An order of 100.00 over three lines counts once, with its units as items;
// an order whose lines are gone still counts, with no items. The dashboard's
// recent sales count the same way.
TEST_F(AnalyticsTest, SalesCountEachOrderOnceWithItsUnits) {
  const std::string three_lines = OrderAt(
      "2025-03-05 12:00:00",
      ordered_json::array({Line(Product(20), 2), Line(Product(30), 1), Line(Product(15), 2)}));
  EXPECT_EQ(StoredColumn(three_lines, "total_amount"), "100.00");
  const std::string bare = OrderOf(40, "2025-03-05 13:00:00");
  ASSERT_TRUE(
      db::ExecOnly(*db_, "DELETE FROM order_items WHERE order_id = $1", {db::P(bare)}).ok());

  const ordered_json sales = Data("sales", kMarch);
  EXPECT_EQ(
      Rows(sales["data"], {"date", "sales", "orders", "items", "tax", "discount", "net_sales"}),
      std::vector<std::string>({"2025-03-05T00:00:00Z|140.0|2|5|0.0|0.0|140.0"}));
  EXPECT_EQ(sales["summary"], ordered_json({{"total_sales", 140.0},
                                            {"total_orders", 2},
                                            {"total_items", 5},
                                            {"average_order_value", 70.0},
                                            {"total_tax", 0.0},
                                            {"total_discount", 0.0},
                                            {"net_sales", 140.0}}));

  // The dashboard's recent sales, for a window that ended long ago.
  const ordered_json dashboard = Data("dashboard", "date_from=01-03-2025&date_to=08-03-2025");
  EXPECT_EQ(Rows(dashboard["recent_sales"], {"date", "sales", "orders", "items"}),
            std::vector<std::string>({"2025-03-05T00:00:00Z|140.0|2|5"}));
}

// The buckets of the sales series and of the profit-and-loss series: UTC
// hours, days, weeks from Monday (a Sunday goes to the week before) and
// months, oldest first.
TEST_F(AnalyticsTest, BucketsByHourDayWeekAndMonth) {
  for (const char* at : {"2025-03-01 10:15:00",     // a Saturday
                         "2025-03-02 23:30:00",     // the Sunday after
                         "2025-03-03 00:10:00",     // the Monday
                         "2025-03-03 00:50:00",     // the same hour
                         "2025-04-01 08:00:00"}) {  // a Tuesday of the next month
    const std::string id = OrderOf(10, at);
    Pay(id, 10);
  }
  struct Case {
    std::string group_by;
    std::vector<std::string> buckets;  // date|orders
  };
  const std::vector<Case> cases = {
      {"hour",
       {"2025-03-01T10:00:00Z|1", "2025-03-02T23:00:00Z|1", "2025-03-03T00:00:00Z|2",
        "2025-04-01T08:00:00Z|1"}},
      {"day",
       {"2025-03-01T00:00:00Z|1", "2025-03-02T00:00:00Z|1", "2025-03-03T00:00:00Z|2",
        "2025-04-01T00:00:00Z|1"}},
      {"week", {"2025-02-24T00:00:00Z|2", "2025-03-03T00:00:00Z|2", "2025-03-31T00:00:00Z|1"}},
      {"month", {"2025-03-01T00:00:00Z|4", "2025-04-01T00:00:00Z|1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group_by);
    const std::string query = std::string(kMarch) + "&group_by=" + c.group_by;
    const ordered_json sales = Data("sales", query);
    EXPECT_EQ(sales["group_by"], c.group_by);
    EXPECT_EQ(Rows(sales["data"], {"date", "orders"}), c.buckets);
    const ordered_json profit = Data("profit-loss", query);
    EXPECT_EQ(profit["group_by"], c.group_by);
    EXPECT_EQ(Rows(profit["data"], {"date", "orders"}), c.buckets);
  }
  // Without group_by the series is by day.
  EXPECT_EQ(Data("sales", kMarch)["group_by"], "day");
  EXPECT_EQ(Data("payment-methods", kMarch)["group_by"], "day");
}

// A paid order, a voided one and a refunded one, through the API: what each
// report counts of them.
TEST_F(AnalyticsTest, VoidedAndRefundedOrdersInEachReport) {
  const std::string kept_product = Product(30, "Kept " + testsupport::UniqueSuffix());
  const std::string voided_product = Product(50, "Voided " + testsupport::UniqueSuffix());
  const std::string refunded_product = Product(20, "Refunded " + testsupport::UniqueSuffix());
  const std::string kept =
      OrderAt("2025-03-10 09:00:00", ordered_json::array({Line(kept_product, 1)}));
  Pay(kept, 30);
  const std::string voided =
      OrderAt("2025-03-10 10:00:00", ordered_json::array({Line(voided_product, 1)}));
  ASSERT_EQ(VoidOrder(voided).status, 200);
  const std::string refunded =
      OrderAt("2025-03-10 11:00:00", ordered_json::array({Line(refunded_product, 1)}));
  Pay(refunded, 20);
  const HttpAnswer refund = RefundOrder(refunded, 20);
  ASSERT_EQ(refund.status, 200) << refund.body;

  // Sales and products leave out the voided order only.
  const ordered_json sales = Data("sales", kMarch);
  EXPECT_EQ(sales["summary"]["total_sales"], 50.0);
  EXPECT_EQ(sales["summary"]["total_orders"], 2);
  const ordered_json products = Data("products", kMarch);
  EXPECT_EQ(Rows(products["data"], {"product_id", "quantity_sold", "revenue", "order_count"}),
            std::vector<std::string>({kept_product + "|1|30.0|1", refunded_product + "|1|20.0|1"}));

  // The dashboard counts the voided order apart and the refunded one in its sales.
  const ordered_json overview = Data("dashboard", kMarch)["overview"];
  EXPECT_EQ(overview, ordered_json({{"total_sales", 50.0},
                                    {"total_orders", 2},
                                    {"average_order_value", 25.0},
                                    {"total_customers", overview["total_customers"]},
                                    {"voided_orders", 1},
                                    {"refunded_orders", 1}}));

  // Profit and loss holds the paid order alone.
  const ordered_json profit = Data("profit-loss", kMarch);
  EXPECT_EQ(profit["summary"]["total_orders"], 1);
  EXPECT_EQ(profit["summary"]["total_revenue"], 30.0);
  EXPECT_EQ(profit["summary"]["total_cost"], 1.0);
  EXPECT_EQ(Rows(profit["product_data"], {"product_id", "quantity_sold", "revenue", "cost"}),
            std::vector<std::string>({kept_product + "|1|30.0|1.0"}));

  // Payments count by their own status: what the refund left completed.
  const ordered_json methods = Data("payment-methods", kMarch);
  const util::Result<db::Rows> completed = db_->Exec(
      "SELECT COUNT(*) AS n, COALESCE(SUM(amount), 0) AS total FROM payments "
      "WHERE order_id = ANY($1::uuid[]) AND status = 'completed'",
      {db::PUuidArray({util::Uuid::ParseOrNil(kept), util::Uuid::ParseOrNil(refunded)})});
  ASSERT_TRUE(completed.ok()) << completed.error().message;
  EXPECT_EQ(methods["summary"]["total_payments"], (*completed)[0].Int("n"));
  EXPECT_EQ(methods["summary"]["total_amount"], (*completed)[0].Money("total").ToDouble());

  // An order completed but not paid in full is not profit.
  const std::string unpaid = OrderOf(10, "2025-03-11 09:00:00");
  SetOrder(unpaid, "status = 'completed'");
  EXPECT_EQ(Data("profit-loss", kMarch)["summary"]["total_orders"], 1);
}

// Each method's share of the money taken, an order paid with two methods
// counting once for each, and a payment dated inside the window for an
// order created before it.
TEST_F(AnalyticsTest, PaymentMethodPercentages) {
  const ordered_json card_body = {{"organization_id", admin_.tenant.organization_id.ToString()},
                                  {"name", "Card " + testsupport::UniqueSuffix()},
                                  {"type", "card"}};
  const HttpAnswer card_answer = Call("POST", "/payment-methods", card_body.dump());
  ASSERT_EQ(card_answer.status, 200) << card_answer.body;
  const std::string card = card_answer.Json()["data"]["id"];

  const std::string split = OrderOf(60, "2025-03-12 09:00:00");
  Pay(split, 35, cash_);
  Pay(split, 25, card);
  const std::string early = OrderOf(40, "2025-01-20 09:00:00");
  Pay(early, 40, cash_);
  ASSERT_TRUE(db::ExecOnly(*db_,
                           "UPDATE payments SET created_at = '2025-03-12 10:00:00+00' "
                           "WHERE order_id = $1",
                           {db::P(early)})
                  .ok());

  const ordered_json methods = Data("payment-methods", kMarch);
  EXPECT_EQ(
      Rows(methods["data"], {"payment_method_id", "payment_method_type", "total_amount",
                             "order_count", "payment_count", "percentage"}),
      std::vector<std::string>({cash_ + "|cash|75.0|2|2|75.0", card + "|card|25.0|1|1|25.0"}));
  EXPECT_EQ(methods["summary"], ordered_json({{"total_amount", 100.0},
                                              {"total_orders", 3},
                                              {"total_payments", 3},
                                              {"average_order_value", 100.0 / 3}}));
  // The dashboard's list is the same, with the same shares.
  EXPECT_EQ(Data("dashboard", kMarch)["payment_methods"], methods["data"]);
}

// A window without orders: zeros, null lists (profit and loss: []).
TEST_F(AnalyticsTest, EmptyWindows) {
  OrderOf(10, "2025-03-15 09:00:00");
  const std::string empty = "date_from=01-06-2025&date_to=30-06-2025";
  const std::string organization = admin_.tenant.organization_id.ToString();
  const ordered_json window = {{"organization_id", organization},
                               {"date_from", "2025-06-01T00:00:00Z"},
                               {"date_to", "2025-06-30T00:00:00Z"}};
  auto with = [&window](ordered_json rest) {
    ordered_json body = window;
    body.update(rest);
    return testsupport::Success(body);
  };
  struct Case {
    std::string report;
    ordered_json expected;
  };
  const std::vector<Case> cases = {
      {"payment-methods", with({{"group_by", "day"},
                                {"summary",
                                 {{"total_amount", 0.0},
                                  {"total_orders", 0},
                                  {"total_payments", 0},
                                  {"average_order_value", 0.0}}},
                                {"data", nullptr}})},
      {"sales", with({{"group_by", "day"},
                      {"summary",
                       {{"total_sales", 0.0},
                        {"total_orders", 0},
                        {"total_items", 0},
                        {"average_order_value", 0.0},
                        {"total_tax", 0.0},
                        {"total_discount", 0.0},
                        {"net_sales", 0.0}}},
                      {"data", nullptr}})},
      {"products", with({{"data", nullptr}})},
      {"dashboard", with({{"overview",
                           {{"total_sales", 0.0},
                            {"total_orders", 0},
                            {"average_order_value", 0.0},
                            {"total_customers", 0},
                            {"voided_orders", 0},
                            {"refunded_orders", 0}}},
                          {"top_products", nullptr},
                          {"payment_methods", nullptr},
                          {"recent_sales", nullptr}})},
      {"profit-loss", with({{"group_by", "day"},
                            {"summary",
                             {{"total_revenue", 0.0},
                              {"total_cost", 0.0},
                              {"gross_profit", 0.0},
                              {"gross_profit_margin", 0.0},
                              {"total_tax", 0.0},
                              {"total_discount", 0.0},
                              {"net_profit", 0.0},
                              {"net_profit_margin", 0.0},
                              {"total_orders", 0},
                              {"average_profit", 0.0},
                              {"profitability_ratio", 0.0}}},
                            {"data", ordered_json::array()},
                            {"product_data", ordered_json::array()}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    const HttpAnswer answer = Report(c.report, empty);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.Json(), c.expected);
  }
}

// Margins and ratios: revenue 50 at cost 0 is a margin of 100 and a ratio of
// 0; a discount lowers net profit, tax does not.
TEST_F(AnalyticsTest, ProfitMargins) {
  const std::string free = OrderOf(50, "2025-03-20 09:00:00");
  Pay(free, 50);
  SetOrder(free, "total_cost = 0");
  ordered_json summary = Data("profit-loss", kMarch)["summary"];
  EXPECT_EQ(summary["gross_profit_margin"], 100.0);
  EXPECT_EQ(summary["profitability_ratio"], 0.0);

  SetOrder(free, "total_cost = 10, discount_amount = 5, tax_amount = 3");
  summary = Data("profit-loss", kMarch)["summary"];
  EXPECT_EQ(summary["gross_profit"], 40.0);
  EXPECT_EQ(summary["gross_profit_margin"], 80.0);
  EXPECT_EQ(summary["net_profit"], 35.0);
  EXPECT_EQ(summary["net_profit_margin"], 70.0);
  EXPECT_EQ(summary["average_profit"], 35.0);
  EXPECT_EQ(summary["profitability_ratio"], 400.0);
  EXPECT_EQ(summary["total_tax"], 3.0);
}

// The date forms, the same day twice, and every check with its message.
TEST_F(AnalyticsTest, DatesAndChecks) {
  const std::string midnight = OrderOf(10, "2025-03-01 00:00:00");
  OrderOf(20, "2025-03-01 15:00:00");
  const std::string day = "date_from=01-03-2025&date_to=01-03-2025";

  // Sales read the same day twice as that whole day; profit and loss as its first instant.
  const ordered_json sales = Data("sales", day);
  EXPECT_EQ(sales["date_to"], "2025-03-02T00:00:00Z");
  EXPECT_EQ(sales["summary"]["total_orders"], 2);
  const ordered_json dashboard = Data("dashboard", day);
  EXPECT_EQ(dashboard["date_to"], "2025-03-01T00:00:00Z");
  EXPECT_EQ(dashboard["overview"]["total_orders"], 1);
  Pay(midnight, 10);
  const ordered_json profit = Data("profit-loss", day);
  EXPECT_EQ(profit["date_to"], "2025-03-01T00:00:00Z");
  EXPECT_EQ(profit["summary"]["total_orders"], 1);

  struct Case {
    std::string report;
    std::string query;
    std::string method;
    std::string code;
    std::string cause;
  };
  const std::string invalid = "validation error: ";
  const std::vector<Case> cases = {
      {"sales", "date_from=2025-03-01&date_to=10-03-2025", "GetSalesAnalytics", "internal_error",
       invalid + "date_from is required"},
      {"sales", "date_from=01-03-2025", "GetSalesAnalytics", "internal_error",
       invalid + "date_to is required"},
      {"sales", "date_from=31-02-2025&date_to=10-03-2025", "GetSalesAnalytics", "internal_error",
       invalid + "date_from is required"},
      {"dashboard", "date_from=01-03-2025&date_to=1-3-2025", "GetDashboardAnalytics",
       "internal_error", invalid + "date_to is required"},
      {"sales", "date_from=10-03-2025&date_to=01-03-2025", "GetSalesAnalytics", "internal_error",
       invalid + "date_from cannot be after date_to"},
      {"products", "date_from=10-03-2025&date_to=01-03-2025", "GetProductAnalytics",
       "internal_error", invalid + "date_from cannot be after date_to"},
      {"sales", std::string(kMarch) + "&group_by=year", "GetSalesAnalytics", "internal_error",
       invalid + "invalid group_by value: year"},
      {"payment-methods", std::string(kMarch) + "&group_by=year", "GetPaymentMethodAnalytics",
       "internal_error", invalid + "invalid group_by value: year"},
      {"profit-loss", std::string(kMarch) + "&group_by=year", "GetProfitLossAnalytics",
       "internal_error",
       invalid + "invalid group_by value, must be one of: hour, day, week, month"},
      {"profit-loss", "date_to=10-03-2025", "GetProfitLossAnalytics", "internal_error",
       invalid + "date_from is required"},
      {"profit-loss", "date_from=2025-03-01&date_to=10-03-2025", "GetProfitLossAnalytics",
       "invalid_request",
       "invalid date_from format: cannot parse \"2025-03-01\" as a date written DD-MM-YYYY"},
      {"profit-loss", "date_from=01-03-2025&date_to=10/03/2025", "GetProfitLossAnalytics",
       "invalid_request",
       "invalid date_to format: cannot parse \"10/03/2025\" as a date written DD-MM-YYYY"},
      {"products", std::string(kMarch) + "&limit=0", "GetProductAnalytics", "internal_error",
       invalid + "limit must be between 1 and 100"},
      {"products", std::string(kMarch) + "&limit=101", "GetProductAnalytics", "internal_error",
       invalid + "limit must be between 1 and 100"},
      {"products", std::string(kMarch) + "&limit=abc", "GetProductAnalytics", "invalid_request",
       "not an integer: \"abc\""},
      {"sales", std::string(kMarch) + "&outlet_id=nope", "GetSalesAnalytics", "invalid_request",
       "invalid UUID length: 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report + "?" + c.query);
    const HttpAnswer answer = Report(c.report, c.query);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), ReportError(c.code, c.method, c.cause));
  }
  // Empty values take their defaults.
  EXPECT_EQ(Data("sales", std::string(kMarch) + "&group_by=&outlet_id=")["group_by"], "day");
  EXPECT_EQ(Data("products", std::string(kMarch) + "&limit=").contains("outlet_id"), false);
}

// The top five products by revenue; the dashboard names the top five too.
TEST_F(AnalyticsTest, ProductLimit) {
  ordered_json lines = ordered_json::array();
  for (int price = 1; price <= 7; ++price) lines.push_back(Line(Product(price * 10), 1));
  OrderAt("2025-03-05 09:00:00", lines);
  const ordered_json top = Data("products", std::string(kMarch) + "&limit=5")["data"];
  EXPECT_EQ(Rows(top, {"revenue"}),
            std::vector<std::string>({"70.0", "60.0", "50.0", "40.0", "30.0"}));
  EXPECT_EQ(Data("products", kMarch)["data"].size(), 7u);
  EXPECT_EQ(Data("dashboard", kMarch)["top_products"], top);
}

// The dashboard's recent sales are the seven days up to the window's end:
// from a week before now when the window ends near now, else the week before
// its end, instead of failing.
TEST_F(AnalyticsTest, DashboardRecentSales) {
  using std::chrono::days;
  const util::Timestamp today = std::chrono::floor<days>(util::Now());
  auto at = [](util::Timestamp instant) {
    std::string text = util::FormatRfc3339(instant);  // ...T..:..:..Z
    return text.substr(0, 10) + " " + text.substr(11, 8);
  };
  // Fourteen days ago ends the old window: one order 3 days before its end, one 10 days before.
  const util::Timestamp old_end = today - days(14);
  OrderOf(10, at(old_end - days(3) + std::chrono::hours(12)));
  OrderOf(20, at(old_end - days(10) + std::chrono::hours(12)));
  // Recent ones: 2 days ago, and today (after the end of a window ending today).
  OrderOf(30, at(today - days(2) + std::chrono::hours(12)));
  OrderOf(40, at(today + std::chrono::minutes(1)));

  const ordered_json old = Data(
      "dashboard", "date_from=" + DayFirst(old_end - days(20)) + "&date_to=" + DayFirst(old_end));
  EXPECT_EQ(old["overview"]["total_orders"], 2);
  EXPECT_EQ(Rows(old["recent_sales"], {"date", "sales"}),
            std::vector<std::string>({util::FormatRfc3339(old_end - days(3)) + "|10.0"}));

  const ordered_json recent =
      Data("dashboard", "date_from=" + DayFirst(today - days(30)) + "&date_to=" + DayFirst(today));
  EXPECT_EQ(Rows(recent["recent_sales"], {"date", "sales"}),
            std::vector<std::string>({util::FormatRfc3339(today - days(2)) + "|30.0"}));
}

// Only admins and managers read reports, and only their own organization's:
// another organization's orders never show, and its outlet answers as an
// unknown one.
TEST_F(AnalyticsTest, GuardsAndOrganizationScope) {
  const std::string mine = OrderOf(10, "2025-03-05 09:00:00");
  Pay(mine, 10);
  const Caller other = SignIn("admin");
  const std::string other_outlet = other.tenant.outlet_id.ToString();
  SetTaxRate(other, other_outlet, 0);
  const std::string other_product = NewProduct(other, {{"price", 99}})["id"];
  const std::string theirs =
      Created(other, OrderBody(other_outlet, ordered_json::array({Line(other_product, 1)})))["id"];
  SetOrder(theirs, "created_at = '2025-03-05 10:00:00+00'");

  const Caller cashier = SignIn("cashier");
  for (const std::string report :
       {"payment-methods", "sales", "products", "dashboard", "profit-loss"}) {
    SCOPED_TRACE(report);
    EXPECT_EQ(Report(cashier, report, kMarch).status, 403);
    EXPECT_EQ(Send("GET", "/api/v1/analytics/" + report + "?" + kMarch).status, 401);

    const std::string body = Report(report, kMarch).body;
    EXPECT_EQ(body.find(other_product), std::string::npos);
    EXPECT_EQ(body.find("99.0"), std::string::npos);

    // The other organization's outlet reads like an outlet that does not exist.
    const std::string unknown = util::Uuid::NewV4().ToString();
    ordered_json foreign = Data(report, std::string(kMarch) + "&outlet_id=" + other_outlet);
    ordered_json missing = Data(report, std::string(kMarch) + "&outlet_id=" + unknown);
    EXPECT_EQ(foreign["outlet_id"], other_outlet);
    foreign.erase("outlet_id");
    missing.erase("outlet_id");
    EXPECT_EQ(foreign, missing);
  }
  // The caller's own outlet narrows to it and is echoed.
  const ordered_json own = Data("sales", std::string(kMarch) + "&outlet_id=" + outlet_);
  EXPECT_EQ(own["outlet_id"], outlet_);
  EXPECT_EQ(own["summary"]["total_orders"], 1);
}

}  // namespace
