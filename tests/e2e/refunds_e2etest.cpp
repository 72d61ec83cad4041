// The refund endpoints (POST /orders/:id/refund and /payments/:id/refund)
// against the real server and PostgreSQL: every refusal with its exact cause
// and nothing written after one, the order refund by amount and by lines, the
// stock a payment refund puts back (its share of the order's total, never
// more than the sale took out), simultaneous refunds, organization scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "internal/db/statement.h"
#include "tests/support/concurrency.h"
#include "tests/support/envelopes.h"
#include "tests/support/order_fixture.h"

namespace {

using nlohmann::ordered_json;
using testsupport::HttpAnswer;
using testsupport::Success;

using Caller = testsupport::CatalogueCaller;

// Rebuilds the text of one broken validation rule, so a case names only the record, field and tag.
// RuleBroken("RefundOrderRequest", "reason", "max") gives "Key: 'RefundOrderRequest.reason'
// Error:Field validation for 'reason' failed on the 'max' tag". A rule on a line puts its whole
// indexed path, such as order_items[0].reason, in both places.
std::string RuleBroken(const std::string& record, const std::string& field,
                       const std::string& tag) {
  return "Key: '" + record + "." + field + "' Error:Field validation for '" + field +
         "' failed on the '" + tag + "' tag";
}

// The sales, payments and refunds under test go through the HTTP routes, while the checks read the
// tables directly through db_. A wrong answer and a wrong row therefore show up separately. The
// helpers act for admin_ at outlet_, and Pay also needs method_, so SetUp has to run first.
class RefundsTest : public testsupport::OrderTest {
 protected:
  // The path has no "/api/v1" in front: Call takes it like this, while Send has to be given the
  // prefix.
  static std::string RefundOf(const std::string& order_id) { return Order(order_id) + "/refund"; }
  static std::string PaymentRefundOf(const std::string& payment_id) {
    return "/payments/" + payment_id + "/refund";
  }

  // A product of the admin's category with 10 units in stock at the outlet.
  std::string Stocked(double price, double cost) const {
    // A new product per call keeps the stock figures of one sale apart from those of another, even
    // inside the same test.
    const std::string id = NewProduct(admin_, {{"price", price}, {"cost", cost}})["id"];
    // The 10 units are the base of every stock figure below. A fully paid sale leaves 6 of the
    // 4-unit product and 8 of the 2-unit one.
    Adjusted(admin_, id, outlet_, 10, "delivery");
    return id;
  }

  // An order of 4 units at 20.00 (cost 2.00) and 2 at 10.00 (cost 1.00):
  // total 100.00 at the outlet's rate of 0.
  struct Sale {
    std::string order;
    std::string dear;   // the product of the 4 units
    std::string cheap;  // the product of the 2 units
    // The ids of the order's lines: items[0] is the 4-unit line and items[1] the 2-unit line. The
    // expected amounts, such as 80.00 for the first, rest on that order.
    std::vector<std::string> items;
  };
  // The order comes back unpaid. Its stock is still 10 and 10 at this point and goes down only
  // once the payments cover the total of 100.
  Sale NewSale() const {
    Sale sale;
    sale.dear = Stocked(20, 2);
    sale.cheap = Stocked(10, 1);
    const ordered_json order = Created(
        admin_, OrderBody(outlet_, ordered_json::array({Line(sale.dear, 4), Line(sale.cheap, 2)})));
    sale.order = order["id"];
    // Keeps the order in which the answer lists the lines, which the tests rely on to match
    // NewSale's request: dear first, cheap second.
    for (const ordered_json& item : order["order_items"]) sale.items.push_back(item["id"]);
    return sale;
  }

  // Pays amount on the order through the payment route; answers the payment's id.
  std::string Pay(const std::string& order_id, const std::string& amount) const {
    // The amount is text here because the tables of cases keep it as text. RefundPayment takes the
    // same text, so one string can both pay and refund.
    return Paid(admin_, PaymentBody(order_id, method_, std::stod(amount)))["id"];
  }

  // Sent as the admin, whose user id the tests then expect in refunded_by.
  HttpAnswer RefundOrder(const std::string& order_id, const ordered_json& body) const {
    return Call("POST", RefundOf(order_id), body.dump());
  }
  HttpAnswer RefundPayment(const std::string& payment_id, const std::string& amount,
                           const std::string& reason = "damaged") const {
    // The amount is pasted in as a bare JSON number and the reason between quotes without
    // escaping. A reason containing a quote or a backslash would break the body.
    return Call("POST", PaymentRefundOf(payment_id),
                R"({"refund_amount": )" + amount + R"(, "reason": ")" + reason + R"("})");
  }

  std::int64_t Stock(const std::string& product_id) const {
    const util::Result<db::Rows> rows =
        db_->Exec("SELECT quantity FROM inventory WHERE outlet_id = $1 AND product_id = $2",
                  {db::P(outlet_), db::P(product_id)});
    // A fatal assertion can't be used in a function that returns a value, so a failed read is
    // recorded here and answered with -1, which no test expects as a stock.
    EXPECT_TRUE(rows.ok() && rows->size() == 1);
    return rows.ok() && rows->size() == 1 ? (*rows)[0].Int("quantity") : -1;
  }

  // One row's columns as text, joined with "|".
  std::string Stored(const std::string& table, const std::string& id,
                     const std::string& columns) const {
    // Only the id can be a bound parameter; the table and column names have to be part of the SQL
    // text. concat_ws leaves out a NULL together with its separator, so a NULL column shortens the
    // result instead of leaving an empty place. Booleans come out as t or f.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT concat_ws('|', " + columns + ") AS value FROM " + table + " WHERE id = $1",
        {db::P(id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("value");
  }
  // Casts the whole row to text, so that comparing it before and after a request notices a change
  // in any column, including those a test doesn't name.
  std::string StoredRow(const std::string& table, const std::string& id) const {
    const util::Result<db::Rows> rows =
        db_->Exec("SELECT t::text AS value FROM " + table + " t WHERE t.id = $1", {db::P(id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("value");
  }
  // Changes a stored row where no endpoint does: "SET <assignments>".
  void SetRow(const std::string& table, const std::string& id,
              const std::string& assignments) const {
    // The assignments go into the SQL as written, so text values need their own quotes, as in
    // "status = 'refunded'".
    const util::Status updated = db::ExecOnly(
        *db_, "UPDATE " + table + " SET " + assignments + " WHERE id = $1", {db::P(id)});
    EXPECT_TRUE(updated.ok()) << updated.error().message;
  }

  // The order's "refund" movements, oldest first, as
  // "product|quantity|previous|new|unit cost|total cost".
  std::vector<std::string> RefundMovements(const std::string& order_id) const {
    // Movements of other types for the same order, such as those of the sale, are filtered out.
    // The id settles the order of rows created at the same moment.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT concat_ws('|', item_id, quantity, previous_quantity, new_quantity, unit_cost, "
        "total_cost) AS line FROM inventory_movements WHERE order_id = $1 "
        "AND movement_type = 'refund' ORDER BY created_at, id",
        {db::P(order_id)});
    // A failed query also returns an empty list. This check is what tells it from an order without
    // refund movements, which several tests expect.
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    std::vector<std::string> lines;
    if (rows.ok()) {
      for (std::size_t i = 0; i < rows->size(); ++i) lines.push_back((*rows)[i].Text("line"));
    }
    return lines;
  }

  void SetUp() override {
    // The base fixture has to come first, because the next two lines use the admin and the outlet.
    OrderTest::SetUp();
    // Without tax the total is exactly 100.00, so a refunded amount is also its percentage of the
    // order: 25 is a quarter.
    SetTaxRate(admin_, outlet_, 0);
    method_ = NewPaymentMethod(admin_);
  }

  std::string method_;  // the admin's payment method
};

TEST_F(RefundsTest, AnOrderRefundByAmountMarksTheOrderOnce) {
  const Sale sale = NewSale();
  Pay(sale.order, "100");
  const std::string user = UserID(admin_);
  // No reason is sent, so the row below must carry the default text in its place.
  const HttpAnswer answer = RefundOrder(sale.order, {{"refund_amount", 30}});
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json(), Success(nullptr));
  EXPECT_EQ(StoredColumn(sale.order,
                         "concat_ws('|', refund_amount, is_refund, refund_reason, "
                         "refunded_by, refunded_at IS NOT NULL, status, "
                         "payment_status)"),
            "30.00|t|No reason provided|" + user + "|t|completed|completed");
  // Bookkeeping only: the lines, payments and stock stay.
  EXPECT_EQ(Stored("order_items", sale.items[0], "refund_quantity, refund_amount"), "0|0.00");
  // The sale took 4 of the 10 units. Still finding 6 means that the order refund put nothing back.
  EXPECT_EQ(Stock(sale.dear), 6);
  EXPECT_TRUE(RefundMovements(sale.order).empty());

  // Taken after the first refund, so the comparison at the end covers only what the second request
  // might change.
  const std::string stored = StoredOrder(sale.order);
  // 30 and 10 together are well within the total of 100. The refusal therefore comes from the
  // order being marked as refunded, not from the amount.
  const HttpAnswer again = RefundOrder(sale.order, {{"refund_amount", 10}});
  EXPECT_EQ(again.status, 500);
  EXPECT_EQ(again.Json(), OrderError("internal_error", "RefundOrder",
                                     "failed to refund order: order is already refunded"));
  EXPECT_EQ(StoredOrder(sale.order), stored);
}

TEST_F(RefundsTest, AnOrderRefundByLinesRefundsEachAndSumsThem) {
  const Sale sale = NewSale();
  // Neither payment covers the total alone; 60 and 40 together do, which an order refund requires.
  Pay(sale.order, "60");
  Pay(sale.order, "40");
  const std::string user = UserID(admin_);
  // The first line in full at its price, the second 1 unit at a given amount and reason.
  const ordered_json body = {{"reason", "cold"},
                             {"order_items",
                              {{{"order_item_id", sale.items[0]}},
                               {{"order_item_id", sale.items[1]},
                                {"refund_quantity", 1},
                                {"refund_amount", 7.5},
                                {"reason", "spilt"}}}}};
  const HttpAnswer answer = RefundOrder(sale.order, body);
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json(), Success(nullptr));
  const std::string columns =
      "refund_quantity, refund_amount, is_partially_refunded, is_fully_refunded, refund_reason, "
      "refunded_by, status";
  // The line gave only its id, so it takes all 4 units at 20.00, which is 80.00, and the body's
  // reason "cold". Its own status stays pending.
  EXPECT_EQ(Stored("order_items", sale.items[0], columns), "4|80.00|f|t|cold|" + user + "|pending");
  // The given 7.50 replaces the unit's price of 10.00, and the line's own reason wins over the
  // body's. One unit of two makes the refund partial.
  EXPECT_EQ(Stored("order_items", sale.items[1], columns), "1|7.50|t|f|spilt|" + user + "|pending");
  // 80.00 and 7.50 add up to 87.50. The order keeps the reason of the body, not that of a line.
  EXPECT_EQ(StoredColumn(sale.order, "concat_ws('|', refund_amount, is_refund, refund_reason)"),
            "87.50|t|cold");
  EXPECT_EQ(Stock(sale.dear), 6);
  EXPECT_EQ(Stock(sale.cheap), 8);
}

TEST_F(RefundsTest, RefusedRefundsWriteNothing) {
  // A second paid order of the same organization. Its line is named in a refund of the wrong
  // order, and its row is checked after all the cases.
  const Sale other = NewSale();
  Pay(other.order, "100");
  const std::string unknown = util::Uuid::NewV4().ToString();
  const std::string order_failed = "failed to refund order: ";
  const std::string payment_failed = "failed to refund payment: ";
  const std::string invalid = "validation error: ";
  // One character more than the 255 a reason may have.
  const std::string long_reason(256, 'r');
  using Body = std::function<ordered_json(const Sale&)>;
  const auto fixed = [](ordered_json body) -> Body { return [body](const Sale&) { return body; }; };
  // Lines of the sale: (index, fields) each.
  const auto lines = [](std::vector<std::pair<int, ordered_json>> each) -> Body {
    // The list is captured by copy, since the vector passed to lines is gone by the time the loop
    // calls this function.
    return [each](const Sale& sale) {
      ordered_json items = ordered_json::array();
      for (const auto& [index, fields] : each) {
        ordered_json line = {{"order_item_id", sale.items[index]}};
        // Adds the case's fields to the id. An empty object leaves the line with its id alone,
        // which asks for everything still left of it.
        line.update(fields);
        items.push_back(line);
      }
      return ordered_json{{"order_items", items}};
    };
  };
  // The rows are filled by position, so an entry that needs a late member writes "" for the ones
  // it skips. The defaults let the other entries stop after the cause.
  struct Case {
    std::string name;
    // Used twice: it chooses the route when path is empty, and it is the method name expected in
    // the error.
    std::string method;  // RefundOrder or RefundPayment
    Body body;
    std::string code;
    std::string cause;
    // Also decides the expected stock: anything but "100" leaves the order partly paid, with its
    // stock still at 10.
    std::string paid = "100";        // the one payment taken first
    std::string state = {};          // assignments to the order's row afterwards
    std::string path = {};           // the sale's own route when empty
    std::string raw_body = {};       // sent instead of body when not empty
    std::string line_state = {};     // assignments to the first line's row
    std::string payment_state = {};  // assignments to the payment's row
  };
  // Amounts are refused at different stages, which the expected code shows. -1 and 100000000 break
  // a field rule and answer validation_failed, while 0 and 0.004, which is no whole cent, pass the
  // rules and answer internal_error. 100.01 is one cent above the total. The two line amounts
  // 99999999.99 and 0.01 each fit the column, but their sum of 100000000.00 does not.
  const Case cases[] = {
      // The order refund.
      {"neither form", "RefundOrder", fixed({{"reason", "x"}}), "internal_error",
       invalid + "must specify either refund amount or order items to refund"},
      {"empty lines", "RefundOrder", fixed({{"order_items", ordered_json::array()}}),
       "internal_error", invalid + "must specify either refund amount or order items to refund"},
      {"both forms", "RefundOrder",
       [](const Sale& sale) {
         // The nested braces are an array, holding one object, holding one key and its value.
         // Taking a pair away would turn the array of lines into something else.
         return ordered_json{{"refund_amount", 5},
                             {"order_items", {{{"order_item_id", sale.items[0]}}}}};
       },
       "internal_error", invalid + "cannot specify both refund amount and order items"},
      {"amount 0", "RefundOrder", fixed({{"refund_amount", 0}}), "internal_error",
       invalid + "refund amount must be greater than zero"},
      {"amount below a cent", "RefundOrder", fixed({{"refund_amount", 0.004}}), "internal_error",
       invalid + "refund amount must be greater than zero"},
      {"negative amount", "RefundOrder", fixed({{"refund_amount", -1}}), "validation_failed",
       RuleBroken("RefundOrderRequest", "refund_amount", "min")},
      {"amount beyond the column", "RefundOrder", fixed({{"refund_amount", 100000000}}),
       "validation_failed", RuleBroken("RefundOrderRequest", "refund_amount", "max")},
      {"reason too long", "RefundOrder", fixed({{"refund_amount", 5}, {"reason", long_reason}}),
       "validation_failed", RuleBroken("RefundOrderRequest", "reason", "max")},
      {"line rules", "RefundOrder",
       lines(
           {{0, {{"refund_quantity", -1}, {"refund_amount", -2}}}, {1, {{"reason", long_reason}}}}),
       "validation_failed",
       RuleBroken("RefundOrderRequest", "order_items[0].refund_quantity", "min") + "\n" +
           RuleBroken("RefundOrderRequest", "order_items[0].refund_amount", "min") + "\n" +
           RuleBroken("RefundOrderRequest", "order_items[1].reason", "max")},
      {"line without id", "RefundOrder", fixed({{"order_items", {{{"refund_quantity", 1}}}}}),
       "validation_failed",
       RuleBroken("RefundOrderRequest", "order_items[0].order_item_id", "required")},
      {"more than the total", "RefundOrder", fixed({{"refund_amount", 100.01}}), "internal_error",
       order_failed + "refund amount cannot exceed order total"},
      {"not fully paid", "RefundOrder", fixed({{"refund_amount", 5}}), "internal_error",
       order_failed + "order is not paid, cannot refund", "60"},
      {"already refunded", "RefundOrder", fixed({{"refund_amount", 5}}), "internal_error",
       order_failed + "order is already refunded", "100", "is_refund = true"},
      {"more units than the line", "RefundOrder", lines({{0, {{"refund_quantity", 5}}}}),
       "internal_error", order_failed + "refund quantity cannot exceed original quantity"},
      // The second mention of a line counts the first; a failing line keeps
      // the earlier ones from being written.
      {"more units than are left", "RefundOrder",
       lines({{1, ordered_json::object()},
              {0, {{"refund_quantity", 3}}},
              {0, {{"refund_quantity", 2}}}}),
       "internal_error",
       order_failed + "refund quantity cannot exceed the units not yet refunded or voided"},
      // 3 of the 4 units were voided while the order was open.
      {"units voided before", "RefundOrder", lines({{0, {{"refund_quantity", 2}}}}),
       "internal_error",
       order_failed + "refund quantity cannot exceed the units not yet refunded or voided", "100",
       "", "", "", "refund_quantity = 3"},
      {"every unit voided before", "RefundOrder", lines({{0, ordered_json::object()}}),
       "internal_error",
       order_failed + "refund quantity cannot exceed the units not yet refunded or voided", "100",
       "", "", "", "refund_quantity = 4"},
      {"line of another order", "RefundOrder",
       [&](const Sale& sale) {
         // The first line is a valid one of this sale and the wrong one comes second. The case
         // therefore also shows that a line accepted earlier isn't written when a later one fails.
         return ordered_json{
             {"order_items",
              {{{"order_item_id", sale.items[0]}}, {{"order_item_id", other.items[0]}}}}};
       },
       "internal_error", order_failed + "order item does not belong to this order"},
      {"unknown line", "RefundOrder",
       [&](const Sale& sale) {
         // Again a valid line comes first, so the refusal has to leave that one untouched too.
         return ordered_json{
             {"order_items", {{{"order_item_id", sale.items[0]}}, {{"order_item_id", unknown}}}}};
       },
       "internal_error", order_failed + "order item not found: record not found"},
      {"line amount beyond the column", "RefundOrder",
       lines({{0, {{"refund_amount", 99999999.99}}}, {1, {{"refund_amount", 0.01}}}}),
       "internal_error", order_failed + "order amounts beyond 99999999.99 cannot be stored"},
      {"unknown order", "RefundOrder", fixed({{"refund_amount", 5}}), "internal_error",
       order_failed + "order not found: record not found", "100", "", RefundOf(unknown)},
      {"zero order id", "RefundOrder", fixed({{"refund_amount", 5}}), "internal_error",
       "invalid order ID", "100", "", RefundOf(kZeroID)},
      {"short order id", "RefundOrder", fixed({{"refund_amount", 5}}), "invalid_id",
       "invalid UUID length: 3", "100", "", RefundOf("abc")},
      {"order body not an object", "RefundOrder", fixed({}), "invalid_request",
       "json: cannot unmarshal array into RefundOrderRequest", "100", "", "", "[]"},
      {"quantity as a fraction", "RefundOrder", fixed({}), "invalid_request",
       "json: cannot unmarshal number 1.5 into field "
       "RefundOrderRequest.order_items.refund_quantity of type int64",
       "100", "", "", R"({"order_items": [{"refund_quantity": 1.5}]})"},
      // The payment refund.
      {"more than the payment", "RefundPayment", fixed({{"refund_amount", 150}}), "internal_error",
       payment_failed + "refund amount cannot exceed payment amount"},
      {"payment refunded before", "RefundPayment", fixed({{"refund_amount", 5}}), "internal_error",
       payment_failed + "payment is not completed, cannot refund", "100", "", "", "", "",
       "status = 'refunded'"},
      {"no amount", "RefundPayment", fixed({{"reason", "x"}}), "validation_failed",
       RuleBroken("RefundPaymentRequest", "refund_amount", "required")},
      {"negative payment amount", "RefundPayment", fixed({{"refund_amount", -5}}),
       "validation_failed", RuleBroken("RefundPaymentRequest", "refund_amount", "min")},
      {"payment amount beyond the column", "RefundPayment", fixed({{"refund_amount", 1e300}}),
       "validation_failed", RuleBroken("RefundPaymentRequest", "refund_amount", "max")},
      {"payment reason too long", "RefundPayment",
       fixed({{"refund_amount", 5}, {"reason", long_reason}}), "validation_failed",
       RuleBroken("RefundPaymentRequest", "reason", "max")},
      {"payment amount below a cent", "RefundPayment", fixed({{"refund_amount", 0.001}}),
       "internal_error", "refund amount must be greater than zero"},
      {"unknown payment", "RefundPayment", fixed({{"refund_amount", 5}}), "internal_error",
       payment_failed + "payment not found: record not found", "100", "", PaymentRefundOf(unknown)},
      {"zero payment id", "RefundPayment", fixed({{"refund_amount", 5}}), "internal_error",
       "invalid payment ID", "100", "", PaymentRefundOf(kZeroID)},
      {"malformed payment id", "RefundPayment", fixed({{"refund_amount", 5}}), "invalid_id",
       "invalid UUID format", "100", "", PaymentRefundOf("zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz")},
      {"payment body not JSON", "RefundPayment", fixed({}), "invalid_request",
       "parse error at line 1, column 2: syntax error while parsing object key - unexpected end "
       "of input; expected string literal",
       "100", "", "", "{"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sale per case keeps the state set up for one refusal from causing the next.
    const Sale sale = NewSale();
    const std::string payment = Pay(sale.order, c.paid);
    // These changes come after the payment, because they describe an order, line or payment that
    // was altered once it had been paid.
    if (!c.state.empty()) SetOrder(sale.order, c.state);
    if (!c.line_state.empty()) SetRow("order_items", sale.items[0], c.line_state);
    if (!c.payment_state.empty()) SetRow("payments", payment, c.payment_state);
    // The snapshots come after the changes above and before the request, so any difference found
    // below was made by the request itself.
    const std::string order = StoredOrder(sale.order);
    const std::string line = StoredRow("order_items", sale.items[0]);
    const std::string paid = StoredRow("payments", payment);
    std::string path = c.path;
    if (path.empty()) {
      path = c.method == "RefundOrder" ? RefundOf(sale.order) : PaymentRefundOf(payment);
    }
    const std::string body = c.raw_body.empty() ? c.body(sale).dump() : c.raw_body;
    const HttpAnswer answer = Call("POST", path, body);
    // Every refusal in the table has status 500, even a malformed id or body, so only the code and
    // the cause tell them apart.
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), OrderError(c.code, c.method, c.cause)) << body;
    EXPECT_EQ(StoredOrder(sale.order), order);
    EXPECT_EQ(StoredRow("order_items", sale.items[0]), line);
    // No case alters the second line beforehand, so it is compared with its initial values and
    // needs no snapshot.
    EXPECT_EQ(Stored("order_items", sale.items[1], "refund_quantity, refund_amount"), "0|0.00");
    EXPECT_EQ(StoredRow("payments", payment), paid);
    // Paying 60 of 100 doesn't take the stock out, so that case expects the full 10; the others
    // expect the 6 left by the sale.
    EXPECT_EQ(Stock(sale.dear), c.paid == "100" ? 6 : 10);
    EXPECT_TRUE(RefundMovements(sale.order).empty());
  }
  // The case that named this line in a refund of another order must not have refunded it here
  // either.
  EXPECT_EQ(Stored("order_items", other.items[0], "refund_quantity"), "0");
}

TEST_F(RefundsTest, APaymentRefundRecordsItsMovementsAndMarksThePayment) {
  const Sale sale = NewSale();
  const std::string payment = Pay(sale.order, "100");
  const std::string user = UserID(admin_);
  // The movement's note quotes the order number, so it is read beforehand to build the expected
  // text.
  const std::string number = StoredColumn(sale.order, "order_number");
  const HttpAnswer answer = RefundPayment(payment, "25", "wrong table");
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json(), Success(nullptr));
  EXPECT_EQ(Stored("payments", payment,
                   "status, refund_amount, refund_reason, refunded_by, refunded_at IS NOT NULL"),
            "refunded|25.00|wrong table|" + user + "|t");
  // The order keeps its statuses and adds the amount; the order refund stays open.
  EXPECT_EQ(StoredColumn(sale.order,
                         "concat_ws('|', refund_amount, is_refund, status, "
                         "payment_status)"),
            "25.00|f|completed|completed");
  // A quarter of 4 units is 1; of 2 units 0.5, truncated to none and no movement.
  EXPECT_EQ(Stock(sale.dear), 7);
  EXPECT_EQ(Stock(sale.cheap), 8);
  // One string holds the columns that describe the movement, so a single comparison covers them. A
  // column that is NULL would drop out and make the line differ.
  const util::Result<db::Rows> rows = db_->Exec(
      "SELECT concat_ws('|', organization_id, outlet_id, item_id, item_type, quantity, "
      "previous_quantity, new_quantity, unit_cost, total_cost, reference_type, reference_id, "
      "order_id, payment_id, user_id, reason, notes, metadata->>'order_item_id', "
      "(metadata->>'refund_ratio')::numeric) AS line "
      "FROM inventory_movements WHERE order_id = $1 AND movement_type = 'refund'",
      {db::P(sale.order)});
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  // Fatal, because the next check reads row 0. One row also means that the 2-unit line, whose
  // share was cut to nothing, left no movement.
  ASSERT_EQ(rows->size(), 1u);
  // 1 unit came back, taking the stock from 6 to 7, at a unit cost of 2.00 and so a total of 2.00.
  // The reference is the payment, and the ratio of 0.25 is 25 out of the total of 100.
  EXPECT_EQ((*rows)[0].Text("line"),
            admin_.tenant.organization_id.ToString() + "|" + outlet_ + "|" + sale.dear +
                "|PRODUCT|1.000|6.000|7.000|2.00|2.00|refund|" + payment + "|" + sale.order + "|" +
                payment + "|" + user + "|Refund: wrong table|Order: " + number +
                ", Payment: " + payment + ", Refund Amount: 25.00|" + sale.items[0] + "|0.25");

  // A reason at its column's 255 characters still fits the movement's reason.
  const Sale long_sale = NewSale();
  const std::string long_payment = Pay(long_sale.order, "100");
  // The movement's reason starts with "Refund: ", which is 8 characters. The whole text would be
  // 263 long, so the stored one keeps those 8 and the first 247 of the reason.
  const std::string reason(255, 'r');
  EXPECT_EQ(RefundPayment(long_payment, "100", reason).status, 200);
  EXPECT_EQ(Stored("payments", long_payment, "refund_reason"), reason);
  const util::Result<db::Rows> reasons = db_->Exec(
      "SELECT DISTINCT reason FROM inventory_movements WHERE payment_id = $1 "
      "AND movement_type = 'refund'",
      {db::P(long_payment)});
  // A full refund moves both products. DISTINCT must still give one row, as both movements carry
  // the same shortened reason.
  ASSERT_TRUE(reasons.ok() && reasons->size() == 1);
  EXPECT_EQ((*reasons)[0].Text("reason"), ("Refund: " + reason).substr(0, 255));
}

// Each payment refund puts back the units its share of the order's total
// gives, truncated; together the refunds never put back more than the sale
// took out, and the refunds of every payment put back exactly that.
TEST_F(RefundsTest, PaymentRefundsPutBackTheirShareOfTheOrdersTotal) {
  // The stock figures are the levels reached after this refund, not what it adds. They follow from
  // the sum refunded so far: in "part of each", 10 gives 0.4 and 0.2 units, so nothing returns,
  // and the next 40 makes 50 in all, which is 2 of 4 and 1 of 2 units. Truncating the 40 alone
  // would give only 1 and 0.
  struct Refund {
    int payment;         // index into the payments
    std::string amount;  // refunded of it
    std::int64_t dear;   // stock of the 4-unit product afterwards
    std::int64_t cheap;  // stock of the 2-unit product afterwards
  };
  struct Case {
    std::string name;
    std::vector<std::string> payments;
    std::vector<Refund> refunds;
    bool sold = true;  // the payments covered the total, so the sale took the stock out
  };
  // Stock before the sale: 10 and 10; after it: 6 and 8.
  const Case cases[] = {
      {"a quarter of one payment", {"100"}, {{0, "25", 7, 8}}},
      {"one payment in full", {"100"}, {{0, "100", 10, 10}}},
      {"two halves in full", {"50", "50"}, {{0, "50", 8, 9}, {1, "50", 10, 10}}},
      {"the second half first", {"50", "50"}, {{1, "50", 8, 9}, {0, "50", 10, 10}}},
      // 0.3 of 4 is 1.2, then 0.7 more of the line: the remaining 3 and 1.
      {"uneven parts", {"30", "70"}, {{0, "30", 7, 8}, {1, "70", 10, 10}}},
      {"part of each", {"60", "40"}, {{0, "10", 6, 8}, {1, "40", 8, 9}}},
      // The order was not fully paid: its stock never went out.
      {"not fully paid", {"60"}, {{0, "60", 10, 10}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sale sale = NewSale();
    std::vector<std::string> payments;
    // The payments are taken in the listed order, and the stock goes out with the one that
    // completes the total.
    for (const std::string& amount : c.payments) payments.push_back(Pay(sale.order, amount));
    // The refunds run one after another, with the stock checked after each, because the units a
    // refund returns depend on those before it.
    for (const Refund& refund : c.refunds) {
      SCOPED_TRACE(refund.amount);
      const HttpAnswer answer = RefundPayment(payments[refund.payment], refund.amount);
      EXPECT_EQ(answer.status, 200) << answer.body;
      EXPECT_EQ(Stock(sale.dear), refund.dear);
      EXPECT_EQ(Stock(sale.cheap), refund.cheap);
    }
    // The ledger agrees with the stock rows, and never goes above the sale.
    std::int64_t dear_back = 0;
    std::int64_t cheap_back = 0;
    for (const std::string& line : RefundMovements(sale.order)) {
      // The quantity is the text after the first separator. It is stored with decimals, such as
      // 1.000, and stoll stops at the point, giving 1.
      const std::int64_t units = std::stoll(line.substr(line.find('|') + 1));
      (line.starts_with(sale.dear) ? dear_back : cheap_back) += units;
    }
    const std::int64_t dear_sold = c.sold ? 4 : 0;
    const std::int64_t cheap_sold = c.sold ? 2 : 0;
    // What came back is the last stock minus the stock after the sale. For a quarter refund that
    // is 7 - (10 - 4) = 1, and for the order never fully paid 10 - (10 - 0) = 0.
    EXPECT_EQ(dear_back, c.refunds.back().dear - (10 - dear_sold));
    EXPECT_EQ(cheap_back, c.refunds.back().cheap - (10 - cheap_sold));
    // Checked against the sale itself, so an expected figure in the table that is too high can't
    // hide units created from nothing.
    EXPECT_LE(dear_back, dear_sold);
    EXPECT_LE(cheap_back, cheap_sold);
  }
}

TEST_F(RefundsTest, SimultaneousRefundsOfOnePaymentRefundItOnce) {
  constexpr int kRequests = 10;
  const Sale sale = NewSale();
  const std::string payment = Pay(sale.order, "100");
  // Each request would pass on its own, as 50 is within the payment of 100. Only the payment's
  // changed status can refuse the other nine.
  const std::vector<HttpAnswer> answers =
      testsupport::SendAtOnce(kRequests, [&](int) { return RefundPayment(payment, "50"); });
  int refunded = 0;
  for (const HttpAnswer& answer : answers) {
    if (answer.status == 200) {
      ++refunded;
      continue;
    }
    EXPECT_EQ(answer.Json(),
              OrderError("internal_error", "RefundPayment",
                         "failed to refund payment: payment is not completed, cannot refund"));
  }
  EXPECT_EQ(refunded, 1);
  EXPECT_EQ(StoredColumn(sale.order, "refund_amount"), "50.00");
  // Half of the sale came back once: 2 of the 4 units and 1 of the 2. A second refund taking
  // effect would show as 10 and 10.
  EXPECT_EQ(Stock(sale.dear), 8);
  EXPECT_EQ(Stock(sale.cheap), 9);
  // One movement for each of the two products, so a refused request left none behind.
  EXPECT_EQ(RefundMovements(sale.order).size(), 2u);
}

TEST_F(RefundsTest, SimultaneousRefundsOfAnOrdersPaymentsPutBackWhatWasSold) {
  constexpr int kPayments = 4;
  const Sale sale = NewSale();
  std::vector<std::string> payments;
  // Each payment is a quarter of the total, worth 1 of the 4 units but only half of one of the 2.
  for (int i = 0; i < kPayments; ++i) payments.push_back(Pay(sale.order, "25"));
  // Every request names a different payment, so all four must succeed, in whatever order they
  // reach the order's row.
  const std::vector<HttpAnswer> answers =
      testsupport::SendAtOnce(kPayments, [&](int i) { return RefundPayment(payments[i], "25"); });
  for (const HttpAnswer& answer : answers) EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(StoredColumn(sale.order, "refund_amount"), "100.00");
  EXPECT_EQ(Stock(sale.dear), 10);
  // If each refund truncated its own 0.5 units, none of this product would return. Reaching 10
  // needs each refund to count those already made, even when they arrive together.
  EXPECT_EQ(Stock(sale.cheap), 10);
}

// Two refunds that read their payments while the order's row is locked both
// wait for it; the payment each one checks is the one read under the lock.
TEST_F(RefundsTest, RefundsWaitingForTheOrderCheckThePaymentUnderItsLock) {
  struct Case {
    std::string name;
    std::vector<std::string> payments;  // paid, each refunded in full
    std::vector<int> refunded;          // the payment each of the two refunds names
    int accepted;
    std::int64_t dear;  // stock of the 4-unit product afterwards
  };
  const Case cases[] = {
      {"one payment twice", {"100"}, {0, 0}, 1, 10},
      {"two payments", {"50", "50"}, {0, 1}, 2, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sale sale = NewSale();
    std::vector<std::string> payments;
    for (const std::string& amount : c.payments) payments.push_back(Pay(sale.order, amount));
    // Sized before a thread starts, so each thread writes its own element and the vector never
    // moves while they run.
    std::vector<HttpAnswer> answers(c.refunded.size());
    // Declared outside the transaction, because the threads can finish only after it has ended and
    // are joined below.
    std::vector<std::thread> refunds;
    // The order's row stays locked until this function returns. Joining the threads inside it
    // would hang, as they wait for that same lock.
    const util::Status held = db_->InTransaction([&](db::Executor& tx) -> util::Status {
      if (util::Status locked = db::ExecOnly(tx, "SELECT id FROM orders WHERE id = $1 FOR UPDATE",
                                             {db::P(sale.order)});
          !locked.ok()) {
        return locked;
      }
      // Identifies the connection that holds the lock, so that the wait below counts the requests
      // queued behind it.
      const std::int64_t pid = testsupport::BackendPid(tx);
      for (std::size_t i = 0; i < c.refunded.size(); ++i) {
        const std::string& payment = payments[c.refunded[i]];
        // The index and the payment are copied, since both belong to a loop pass that is over
        // before the thread is done. The rest is captured by reference and outlives the threads,
        // which are joined in the same case.
        refunds.emplace_back(
            [&, i, payment] { answers[i] = RefundPayment(payment, c.payments[c.refunded[i]]); });
      }
      // Holds the lock until both refunds are waiting, so neither can finish before the other has
      // started. The check isn't fatal: the function has to go on and return, which ends the
      // transaction and lets the threads through.
      EXPECT_TRUE(
          testsupport::WaitForQueue(*db_, pid, static_cast<std::int64_t>(c.refunded.size())))
          << "the refunds never waited for the order";
      return util::Ok();
    });
    // This must come before the fatal check below. Leaving the test with threads not yet joined
    // would end the whole program. If taking the lock failed, no thread was started and the loop
    // does nothing.
    for (std::thread& refund : refunds) refund.join();
    ASSERT_TRUE(held.ok()) << held.error().message;
    int accepted = 0;
    for (const HttpAnswer& answer : answers) {
      if (answer.status == 200) {
        ++accepted;
        continue;
      }
      EXPECT_EQ(answer.Json(),
                OrderError("internal_error", "RefundPayment",
                           "failed to refund payment: payment is not completed, cannot refund"));
    }
    EXPECT_EQ(accepted, c.accepted);
    // Both cases end at the same sum: one refund of 100, or two of 50. A payment of 100 refunded
    // twice would give 200.00.
    EXPECT_EQ(StoredColumn(sale.order, "refund_amount"), "100.00");
    EXPECT_EQ(Stock(sale.dear), c.dear);
    EXPECT_EQ(Stock(sale.cheap), 10);
  }
}

TEST_F(RefundsTest, SimultaneousOrderRefundsRefundItOnce) {
  constexpr int kRequests = 10;
  const Sale sale = NewSale();
  Pay(sale.order, "100");
  // The amounts run from 10 to 18 and a line request asks for 3 of 4 units, so none is refused for
  // its size.
  const std::vector<HttpAnswer> answers = testsupport::SendAtOnce(kRequests, [&](int i) {
    // Half by amount, half by the same line: every one alone would pass.
    return i % 2 == 0
               ? RefundOrder(sale.order, {{"refund_amount", 10 + i}})
               : RefundOrder(sale.order,
                             {{"order_items",
                               {{{"order_item_id", sale.items[0]}, {"refund_quantity", 3}}}}});
  });
  int refunded = 0;
  for (const HttpAnswer& answer : answers) {
    if (answer.status == 200) {
      ++refunded;
      continue;
    }
    EXPECT_EQ(answer.Json(), OrderError("internal_error", "RefundOrder",
                                        "failed to refund order: order is already refunded"));
  }
  EXPECT_EQ(refunded, 1);
  // Which request wins isn't fixed. A refund by amount leaves the line at 0 units, and one by
  // lines sets it to 3.
  const std::string line = Stored("order_items", sale.items[0], "refund_quantity");
  EXPECT_TRUE(line == "0" || line == "3") << line;
}

TEST_F(RefundsTest, AnotherOrganizationsIdsAnswerLikeUnknownOnes) {
  const Caller other = SignIn("admin");
  const Sale own = NewSale();
  const std::string own_payment = Pay(own.order, "100");
  const std::string foreign_product = NewProduct(other)["id"];
  // The other organization gets an order of its own, paid in full below, so its ids are refused
  // for belonging elsewhere and not for the state of the order.
  const ordered_json foreign = NewOrder(other, foreign_product, 2);
  const std::string foreign_order = foreign["id"];
  const std::string foreign_item = foreign["order_items"][0]["id"];
  const std::string foreign_payment =
      Paid(other, PaymentBody(foreign_order, NewPaymentMethod(other),
                              foreign["total_amount"].get<double>()))["id"];
  // Taken after the payment, which changes the order too, so the comparison at the end concerns
  // only the refused refunds.
  const std::string foreign_stored = StoredOrder(foreign_order);
  const std::string unknown = util::Uuid::NewV4().ToString();
  const auto items = [](const std::string& id) {
    return ordered_json{{"order_items", {{{"order_item_id", id}}}}}.dump();
  };
  // Each case sends the same kind of request twice, once with an id of the other organization and
  // once with an id that doesn't exist. For "item" the path is the caller's own order both times
  // and only the line in the body differs.
  struct Case {
    std::string name;
    std::string foreign_path;
    std::string unknown_path;
    std::string foreign_body;
    std::string unknown_body;
    ordered_json answer;
  };
  const std::string amount = R"({"refund_amount": 1})";
  const Case cases[] = {
      {"order", RefundOf(foreign_order), RefundOf(unknown), amount, amount,
       OrderError("internal_error", "RefundOrder",
                  "failed to refund order: order not found: record not found")},
      {"item", RefundOf(own.order), RefundOf(own.order), items(foreign_item), items(unknown),
       OrderError("internal_error", "RefundOrder",
                  "failed to refund order: order item not found: record not found")},
      {"payment", PaymentRefundOf(foreign_payment), PaymentRefundOf(unknown), amount, amount,
       OrderError("internal_error", "RefundPayment",
                  "failed to refund payment: payment not found: record not found")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer answer = Call("POST", c.foreign_path, c.foreign_body);
    const HttpAnswer missing = Call("POST", c.unknown_path, c.unknown_body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.status, missing.status);
    // The raw text is compared, not the parsed JSON, so the two answers must agree to the last
    // character and can't reveal that the foreign id exists.
    EXPECT_EQ(answer.body, missing.body);
    EXPECT_EQ(answer.Json(), c.answer);
  }
  EXPECT_EQ(StoredOrder(foreign_order), foreign_stored);
  EXPECT_EQ(Stored("payments", foreign_payment, "status, refund_amount"), "completed|0.00");
  // The item case went through the caller's own order, so its line must be unchanged as well.
  EXPECT_EQ(Stored("order_items", own.items[0], "refund_quantity"), "0");
  EXPECT_EQ(Stored("payments", own_payment, "status"), "completed");
}

TEST_F(RefundsTest, OnlyAdminsAndManagersRefund) {
  const Sale sale = NewSale();
  const std::string payment = Pay(sale.order, "100");
  const std::string stored = StoredOrder(sale.order);
  const Caller cashier = SignIn("cashier");
  // 5 of a fully paid 100 is an amount that an allowed role could refund, so the refusals come
  // from the caller alone.
  const std::string body = R"({"refund_amount": 5})";
  // Both routes are tried on the same sale, which works because neither request may change
  // anything.
  for (const std::string& path : {RefundOf(sale.order), PaymentRefundOf(payment)}) {
    SCOPED_TRACE(path);
    const HttpAnswer answer = Call(cashier, "POST", path, body);
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(answer.Json()["message"], "Insufficient permissions");
    // Sent without a signed-in caller, which must answer 401 and not the 403 of a caller with the
    // wrong role. Send takes the full path, hence the prefix.
    EXPECT_EQ(Send("POST", "/api/v1" + path, body).status, 401);
  }
  // One comparison after both routes covers the signed-in and the anonymous requests together.
  EXPECT_EQ(StoredOrder(sale.order), stored);
  EXPECT_EQ(Stored("payments", payment, "status"), "completed");
}

}  // namespace
