// POST /payments against the real server and PostgreSQL: how payments move an
// order (partly paid, completed, refused), the stock a completing payment
// takes out with its "sale" movements, money compared in cents, the field
// rules and checks with nothing stored after a refusal, the payment's shares
// of order items, simultaneous payments of one order, organization scope.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/statement.h"
#include "tests/support/concurrency.h"
#include "tests/support/envelopes.h"
#include "tests/support/order_fixture.h"

namespace {

using nlohmann::ordered_json;
using testsupport::HttpAnswer;

using Caller = testsupport::CatalogueCaller;

// Builds orders whose totals follow from the prices and quantities chosen in the test, pays them
// over HTTP and compares the answers with what the database holds afterwards. The fixture supplies
// a payment method: Priced and OrderOf prepare the order, Pay sends the request, and the counting
// helpers query payments, shares, sale movements and stock directly. Products that need stock get
// it through Adjusted before the payment, because the completing payment takes it out. The
// simultaneous tests finish building their orders first and then send the payments together
// through SendAtOnce.
constexpr const char* kCreated = "failed to create payment: ";

// Builds the text the server gives for one broken field rule. The field is the JSON path and
// appears twice, so a nested one such as payment_order_items[0].amount is passed whole. Where a
// request breaks two rules, the caller joins two of these texts with a newline.
std::string RuleBroken(const std::string& field, const std::string& tag) {
  return "Key: 'CreatePaymentRequest." + field + "' Error:Field validation for '" + field +
         "' failed on the '" + tag + "' tag";
}

class PaymentsTest : public testsupport::OrderTest {
 protected:
  // The base set-up runs first because the payment method is created on behalf of admin_.
  void SetUp() override {
    OrderTest::SetUp();
    method_ = NewPaymentMethod(admin_);
  }

  // A product of the admin's category at this price and cost; answers its id.
  std::string Priced(double price, double cost = 0) const {
    return NewProduct(admin_, {{"price", price}, {"cost", cost}})["id"];
  }
  // An order at the admin's outlet of these lines (product, quantity); answers its id.
  std::string OrderOf(const std::vector<std::pair<std::string, std::int64_t>>& lines) const {
    // Pairs become lines one to one: a product given twice stays two lines and is not added up,
    // which the sale movement test relies on.
    ordered_json items = ordered_json::array();
    for (const auto& [product, quantity] : lines) items.push_back(Line(product, quantity));
    return Created(admin_, OrderBody(outlet_, items))["id"];
  }
  // Answers the raw HTTP answer whatever its status, so it serves for refusals as well as accepted
  // payments. The fields are handed to PaymentBody as extras to the order, method and amount.
  HttpAnswer Pay(const std::string& order_id, double amount,
                 ordered_json fields = ordered_json::object()) const {
    return Call("POST", "/payments", PaymentBody(order_id, method_, amount, fields).dump());
  }

  // The order's item ids in the order they were sent.
  std::vector<std::string> ItemIDs(const std::string& order_id) const {
    // The id decides only between items with the same created_at, which keeps the result the same
    // from one call to the next.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT id::text AS id FROM order_items WHERE order_id = $1 ORDER BY created_at, id",
        {db::P(order_id)});
    // ASSERT_ macros return without a value and cannot be used in a helper that answers one, so
    // the failure is recorded here and an empty list goes back. Callers that take .at(0) then stop
    // with an exception instead of reading past the end.
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    std::vector<std::string> ids;
    if (rows.ok()) {
      for (std::size_t i = 0; i < rows->size(); ++i) ids.push_back((*rows)[i].Text("id"));
    }
    return ids;
  }
  // The statement takes the id as its single parameter $1. A failed query is recorded and answers
  // -1, which no real count can equal, so the caller's comparison fails too.
  std::int64_t Count(const std::string& sql, const std::string& id) const {
    const util::Result<std::int64_t> count = db::QueryCount(*db_, sql, {db::P(id)});
    EXPECT_TRUE(count.ok()) << count.error().message;
    return count.ok() ? *count : -1;
  }
  std::int64_t PaymentsOf(const std::string& order_id) const {
    return Count("SELECT COUNT(*) AS count FROM payments WHERE order_id = $1", order_id);
  }
  // Counts sale movements, one for each order line taken out, so an order of two lines that was
  // paid off gives 2 however many payments it took.
  std::int64_t SalesOf(const std::string& order_id) const {
    return Count(
        "SELECT COUNT(*) AS count FROM inventory_movements WHERE order_id = $1 "
        "AND movement_type = 'sale'",
        order_id);
  }
  // Reaches the shares through their payment, since the order id is matched on the payments table.
  std::int64_t SharesOf(const std::string& order_id) const {
    return Count(
        "SELECT COUNT(*) AS count FROM payment_order_items s JOIN payments p "
        "ON p.id = s.payment_id WHERE p.order_id = $1",
        order_id);
  }
  // The sum of the order's stored payments, as text.
  std::string PaidOf(const std::string& order_id) const {
    // SUM over no rows is NULL, so COALESCE makes an unpaid order read as 0. Text keeps the
    // database's exact decimals, and a comparison with "90.00" never goes through a double.
    const util::Result<db::Rows> rows =
        db_->Exec("SELECT COALESCE(SUM(amount), 0)::text AS paid FROM payments WHERE order_id = $1",
                  {db::P(order_id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    return rows.ok() ? (*rows)[0].Text("paid") : "<failed>";
  }
  // The stock of the product at the admin's outlet; nullopt without a row.
  std::optional<std::int64_t> Stock(const std::string& product_id) const {
    // Telling a missing row from a quantity of 0 matters: a completed sale leaves a row at 0,
    // while a refused payment for a product never stocked must leave no row. A failed query also
    // gives nullopt, but has already failed the test by then.
    const util::Result<db::Rows> rows =
        db_->Exec("SELECT quantity FROM inventory WHERE outlet_id = $1 AND product_id = $2",
                  {db::P(outlet_), db::P(product_id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    if (!rows.ok() || rows->empty()) return std::nullopt;
    return (*rows)[0].Int("quantity");
  }

  // Created once per test in SetUp and used by the payments the admin's tests send.
  std::string method_;
};

// Cases get a product and an order of their own, with 10 units in stock and 3 ordered. Once an
// order is paid off, the stock reads 10 − 3 = 7 and there is one sale movement; until then it
// stays at 10 with none.
TEST_F(PaymentsTest, PaymentsMoveTheOrderThroughItsStates) {
  struct Case {
    std::string name;
    double price;                // one line of 3 units: the total is 3 × price
    std::vector<double> before;  // payments taken first, each must pass
    // Assignment text handed to SetOrder, such as is_void = true, to reach a state that payments
    // alone do not produce.
    std::string set;             // stored changes before the payment ("" for none)
    double amount;
    std::string refusal;  // the cause after "failed to create payment: ", "" when accepted
    std::string payment_status;
    std::string status;
    // Whether the stock is out at the end of the case, not whether this payment took it: in "a
    // paid order" the earlier payment of 30 did, and the refused one must not do so again.
    bool stock_out;
  };
  // A partly paid order has the payment status "partial-refunded" and keeps the status "pending".
  // With 12 of 30 paid the rest is 18: 18 completes the order, 8 leaves it partly paid and 18.01
  // is refused for one cent too much.
  const Case cases[] = {
      {"part of the balance", 10, {}, "", 12, "", "partial-refunded", "pending", false},
      {"the whole balance", 10, {}, "", 30, "", "completed", "completed", true},
      {"the rest after a part", 10, {12}, "", 18, "", "completed", "completed", true},
      {"a second part", 10, {12}, "", 8, "", "partial-refunded", "pending", false},
      {"more than the rest",
       10,
       {12},
       "",
       18.01,
       "payment amount exceeds remaining balance",
       "partial-refunded",
       "pending",
       false},
      {"more than the total",
       10,
       {},
       "",
       31,
       "payment amount exceeds remaining balance",
       "pending",
       "pending",
       false},
      {"a paid order",
       10,
       {30},
       "",
       1,
       "order is already fully paid",
       "completed",
       "completed",
       true},
      {"a voided order",
       10,
       {},
       "is_void = true",
       30,
       "cannot process payment for voided order",
       "pending",
       "pending",
       false},
      // 0.30 − 0.10 is 0.19999999999999998 in doubles; in cents it is 20.
      {"the exact rest in cents", 0.1, {0.1}, "", 0.2, "", "completed", "completed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string product = Priced(c.price, 1);
    Adjusted(admin_, product, outlet_, 10, "stock");
    const std::string order = OrderOf({{product, 3}});
    // These payments are preparation, so one that fails ends the test here instead of producing
    // misleading results further down.
    for (const double part : c.before) ASSERT_EQ(Pay(order, part).status, 200);
    // Stored changes come after the earlier payments, so they affect only the payment under test.
    if (!c.set.empty()) SetOrder(order, c.set);
    // Counted after the preparation, so the checks below see exactly what the next payment adds:
    // one row or none.
    const std::int64_t payments = PaymentsOf(order);

    const HttpAnswer answer = Pay(order, c.amount);
    if (c.refusal.empty()) {
      ASSERT_EQ(answer.status, 200) << answer.body;
      const ordered_json data = answer.Json()["data"];
      EXPECT_EQ(data["order_id"], order);
      EXPECT_EQ(data["amount"], c.amount);
      // This is the payment's own status, which is "completed" even when it covers just part of
      // the order. The order's states are read from the database below.
      EXPECT_EQ(data["status"], "completed");
      EXPECT_EQ(PaymentsOf(order), payments + 1);
    } else {
      EXPECT_EQ(answer.status, 500);
      // Refusals by these checks come back as 500 with the code internal_error, so the cause is
      // what tells one reason from another.
      EXPECT_EQ(answer.Json(), OrderError("internal_error", "CreatePayment", kCreated + c.refusal));
      EXPECT_EQ(PaymentsOf(order), payments);
    }
    // Checked for accepted and refused payments alike: a refusal has to leave the order as the
    // earlier payments left it, for example still partly paid after 12 of 30.
    EXPECT_EQ(StoredColumn(order, "payment_status"), c.payment_status);
    EXPECT_EQ(StoredColumn(order, "status"), c.status);
    EXPECT_EQ(Stock(product), c.stock_out ? 7 : 10);
    EXPECT_EQ(SalesOf(order), c.stock_out ? 1 : 0);
  }
}

// Covers the three stock situations at once: less in stock than sold, no stock row at all, and
// enough for two lines of the same product. A shortage does not stop the sale; the stock ends at 0
// and not below.
TEST_F(PaymentsTest, TheCompletingPaymentTakesEveryItemOutWithOneSaleMovementEach) {
  const std::string short_stock = Priced(4, 1.5);
  Adjusted(admin_, short_stock, outlet_, 2, "stock");
  const std::string no_row = Priced(2, 0.25);
  const std::string plenty = Priced(1, 0.4);
  Adjusted(admin_, plenty, outlet_, 10, "stock");
  // plenty twice: each line is taken out and recorded on its own.
  const std::string order = OrderOf({{short_stock, 5}, {no_row, 3}, {plenty, 3}, {plenty, 1}});
  const std::string number = StoredColumn(order, "order_number");
  const std::string creator = StoredColumn(order, "user_id");
  // The total is 5 × 4 + 3 × 2 + 3 × 1 + 1 × 1 = 30, so this single payment completes the order.
  const ordered_json payment = Paid(admin_, PaymentBody(order, method_, 30));
  const std::string payment_id = payment["id"];
  EXPECT_EQ(payment["split_number"], 1);
  EXPECT_EQ(payment["split_total"], 1);
  // With no shares sent, the answer leaves the key out altogether instead of giving an empty list.
  EXPECT_FALSE(payment.contains("payment_order_items"));

  EXPECT_EQ(Stock(short_stock), 0);
  EXPECT_EQ(Stock(no_row), 0);
  // 10 − 3 − 1 = 6, with both lines of the product taken from the same stock row.
  EXPECT_EQ(Stock(plenty), 6);
  // concat_ws skips NULL values, so a column left unset shortens the line and fails the
  // comparison. The join goes through the order item id in the metadata: a movement without a
  // valid one drops out and the count of four is missed. Sorting by the item's creation time gives
  // the rows in line order.
  const util::Result<db::Rows> rows = db_->Exec(
      "SELECT concat_ws('|', m.item_id, m.item_type, m.quantity, m.previous_quantity, "
      "m.new_quantity, m.unit_cost, m.total_cost, m.reference_type, m.reference_id, m.order_id, "
      "m.payment_id, m.user_id, m.reason, m.notes, m.outlet_id, m.organization_id) AS line, "
      "m.metadata->>'order_item_id' AS item, i.product_id::text AS item_product "
      "FROM inventory_movements m JOIN order_items i ON i.id::text = m.metadata->>'order_item_id' "
      "WHERE m.order_id = $1 AND m.movement_type = 'sale' ORDER BY i.created_at",
      {db::P(order)});
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  ASSERT_EQ(rows->size(), 4u);
  // The part the four movements share, from reference_type to organization_id. The payment id
  // comes up three times: as the reference, as payment_id and inside the notes. The user is
  // compared with the order's user_id.
  const std::string tail = "|payment|" + payment_id + "|" + order + "|" + payment_id + "|" +
                           creator + "|Sale from order payment|Order: " + number +
                           ", Payment: " + payment_id + "|" + outlet_ + "|" +
                           admin_.tenant.organization_id.ToString();
  // Where stock runs short, the previous quantity is recorded as the amount sold, so the figures
  // still add up: with 2 in stock and 5 sold the line reads 5 − 5 = 0, and without a row 3 − 3 =
  // 0. The total cost is quantity times unit cost without a sign, as in 5 × 1.50 = 7.50.
  const std::vector<std::string> expected = {
      short_stock + "|PRODUCT|-5.000|5.000|0.000|1.50|7.50" + tail,
      no_row + "|PRODUCT|-3.000|3.000|0.000|0.25|0.75" + tail,
      // The lines of one product chain in the order they were taken out.
      plenty + "|PRODUCT|-3.000|10.000|7.000|0.40|1.20" + tail,
      plenty + "|PRODUCT|-1.000|7.000|6.000|0.40|0.40" + tail,
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*rows)[i].Text("line"), expected[i]);
    // A UUID is 36 characters as text, so the cut gives the product id at the start of the line.
    // It proves that the order item named in the metadata is of the product the movement took out.
    EXPECT_EQ((*rows)[i].Text("item_product"), expected[i].substr(0, 36));
  }

  // The ledger shows the order and the payment a sale names; an adjustment
  // names neither and shows neither key.
  const HttpAnswer sales = Call("GET", "/inventory/movements?movement_type=sale");
  ASSERT_EQ(sales.status, 200) << sales.body;
  const ordered_json listed = sales.Json()["data"]["movements"];
  // Stops the test if the list is not exactly the four sales, so the loop below cannot pass over
  // an empty one.
  ASSERT_EQ(listed.size(), 4u);
  for (const ordered_json& movement : listed) {
    // The order appears in its state after the payment, with both statuses completed. ordered_json
    // compares the order of keys too, so they are written here as the server sends them.
    EXPECT_EQ(movement["order"], (ordered_json{{"id", order},
                                               {"order_number", number},
                                               {"status", "completed"},
                                               {"payment_status", "completed"},
                                               {"total_amount", 30.0}}));
    EXPECT_EQ(movement["payment"], (ordered_json{{"id", payment_id},
                                                 {"payment_method_id", method_},
                                                 {"amount", 30.0},
                                                 {"status", "completed"}}));
  }
  const HttpAnswer adjustments = Call("GET", "/inventory/movements?movement_type=adjustment");
  ASSERT_EQ(adjustments.status, 200) << adjustments.body;
  for (const ordered_json& movement : adjustments.Json()["data"]["movements"]) {
    EXPECT_FALSE(movement.contains("order"));
    EXPECT_FALSE(movement.contains("payment"));
  }
}

// The requests all go to one unpaid order of 50.00, and what is stored is checked once after the
// loop. A request accepted by mistake therefore shows up both in its own case and in the final
// counts.
TEST_F(PaymentsTest, RefusedRequestsAnswerTheirRuleOrCheckAndStoreNothing) {
  const std::string product = Priced(50);
  const std::string order = OrderOf({{product, 1}});
  const std::string item = ItemIDs(order).at(0);
  const auto share = [&](double amount) {
    return ordered_json{{"order_item_id", item}, {"amount", amount}};
  };
  // Starts from a payment that matches the order's total, so the extra fields are the only
  // possible reason for a refusal.
  const auto body = [&](ordered_json fields) {
    return PaymentBody(order, method_, 50, std::move(fields)).dump();
  };
  struct Case {
    std::string name;
    std::string body;
    // "invalid_request" stands for a body that cannot be read into the request,
    // "validation_failed" for a broken field rule, and "internal_error" for the later checks on
    // cents, sums and stored records.
    std::string code;
    // Left empty for unreadable bodies, whose cause is then not compared.
    std::string cause;
  };
  const std::string long_text(256, 'x');
  // An all-zero id and an amount of 0 count as absent, so they break "required", while −5 breaks
  // "min". Amounts are rounded to cents before the checks: 0.004 becomes 0, and of the shares
  // 49.999 and 0.001 the second becomes 0 although the sum is right. Shares of 20 and 25 give 45,
  // not 50. Field rules number the shares from 0, but the cent check numbers them from 1, hence
  // "item 2".
  const Case cases[] = {
      {"not JSON", "{", "invalid_request", ""},
      {"amount of the wrong type", R"({"amount": "50"})", "invalid_request", ""},
      {"no order", PaymentBody(testsupport::StockTest::kZeroID, method_, 50).dump(),
       "validation_failed", RuleBroken("order_id", "required")},
      {"no method", PaymentBody(order, kZeroID, 50).dump(), "validation_failed",
       RuleBroken("payment_method_id", "required")},
      {"amount 0", PaymentBody(order, method_, 0).dump(), "validation_failed",
       RuleBroken("amount", "required")},
      {"negative amount", PaymentBody(order, method_, -5).dump(), "validation_failed",
       RuleBroken("amount", "min")},
      // An amount column holds less than 100000000.00: refused before the
      // database sees it.
      {"amount past its column", PaymentBody(order, method_, 100000000).dump(), "validation_failed",
       RuleBroken("amount", "max")},
      {"amount past 64 bits of cents", PaymentBody(order, method_, 1e300).dump(),
       "validation_failed", RuleBroken("amount", "max")},
      {"transaction id past its column", body({{"transaction_id", long_text}}), "validation_failed",
       RuleBroken("transaction_id", "max")},
      {"split description past its column", body({{"split_description", long_text}}),
       "validation_failed", RuleBroken("split_description", "max")},
      {"split figures below 1", body({{"split_number", -1}, {"split_total", -2}}),
       "validation_failed",
       RuleBroken("split_number", "min") + "\n" + RuleBroken("split_total", "min")},
      {"share without item or amount",
       body({{"payment_order_items", ordered_json::array({ordered_json::object()})}}),
       "validation_failed",
       RuleBroken("payment_order_items[0].order_item_id", "required") + "\n" +
           RuleBroken("payment_order_items[0].amount", "required")},
      {"share past its column", body({{"payment_order_items", ordered_json::array({share(1e9)})}}),
       "validation_failed", RuleBroken("payment_order_items[0].amount", "max")},
      {"amount below a cent", PaymentBody(order, method_, 0.004).dump(), "internal_error",
       "validation error: payment amount must be greater than zero"},
      {"share below a cent",
       body({{"payment_order_items", ordered_json::array({share(49.999), share(0.001)})}}),
       "internal_error",
       "validation error: payment item amount must be greater than zero for item 2"},
      {"shares short of the amount",
       body({{"payment_order_items", ordered_json::array({share(20), share(25)})}}),
       "internal_error",
       "validation error: sum of payment item amounts must equal total payment amount"},
      {"unknown order", PaymentBody(util::Uuid::NewV4().ToString(), method_, 50).dump(),
       "internal_error", std::string(kCreated) + "order not found: record not found"},
      {"unknown method", PaymentBody(order, util::Uuid::NewV4().ToString(), 50).dump(),
       "internal_error", std::string(kCreated) + "payment method not found: record not found"},
      {"unknown order item",
       body({{"payment_order_items",
              ordered_json::array(
                  {{{"order_item_id", util::Uuid::NewV4().ToString()}, {"amount", 50}}})}}),
       "internal_error", std::string(kCreated) + "order item not found: record not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer answer = Call("POST", "/payments", c.body);
    // Even an unreadable body answers 500 here, so the code has to tell the kinds of refusal
    // apart.
    EXPECT_EQ(answer.status, 500);
    const ordered_json error = answer.Json()["errors"][0];
    EXPECT_EQ(error["code"], c.code);
    EXPECT_EQ(error["entity"], "OrderHandler::CreatePayment");
    if (!c.cause.empty()) {
      EXPECT_EQ(error["cause"], c.cause);
    }
  }
  // Shares are counted through payments, so both counts being 0 means no refused request left a
  // payment behind for this order.
  EXPECT_EQ(PaymentsOf(order), 0);
  EXPECT_EQ(SharesOf(order), 0);
  EXPECT_EQ(StoredColumn(order, "payment_status"), "pending");
}

// Pays the whole order, 20 + 30 = 50, with one share for each item. The split figures say 1 of 2
// even so: they are answered as sent and do not limit the amount.
TEST_F(PaymentsTest, SharesOfOrderItemsAreStoredAndAnsweredWithThePayment) {
  const std::string first = Priced(20);
  const std::string second = Priced(30);
  const std::string order = OrderOf({{first, 1}, {second, 1}});
  const std::vector<std::string> items = ItemIDs(order);
  const ordered_json payment =
      Paid(admin_,
           PaymentBody(order, method_, 50,
                       {{"split_number", 1},
                        {"split_total", 2},
                        {"split_description", "first half"},
                        {"transaction_id", "T-1"},
                        {"metadata", {{"till", 3}}},
                        {"payment_order_items",
                         ordered_json::array({{{"order_item_id", items[0]}, {"amount", 20}},
                                              {{"order_item_id", items[1]}, {"amount", 30}}})}}));
  EXPECT_EQ(payment["split_total"], 2);
  EXPECT_EQ(payment["split_description"], "first half");
  EXPECT_EQ(payment["transaction_id"], "T-1");
  EXPECT_EQ(payment["metadata"], (ordered_json{{"till", 3}}));
  ASSERT_EQ(payment["payment_order_items"].size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const ordered_json share = payment["payment_order_items"][i];
    // A share names its payment, so the link is checked in the answer as well as by the query
    // below.
    EXPECT_EQ(share["payment_id"], payment["id"]);
    EXPECT_EQ(share["order_item_id"], items[i]);
    EXPECT_EQ(share["amount"], i == 0 ? 20.0 : 30.0);
  }
  // Sorting by amount puts the share of 20 first, which fixes the text whatever order the rows
  // were stored in. The amounts come back with two decimals.
  const util::Result<db::Rows> stored = db_->Exec(
      "SELECT string_agg(order_item_id::text || '=' || amount::text, ',' ORDER BY amount) AS s "
      "FROM payment_order_items WHERE payment_id = $1",
      {db::P(payment["id"].get<std::string>())});
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  EXPECT_EQ((*stored)[0].Text("s"), items[0] + "=20.00," + items[1] + "=30.00");
}

// The item exists, in the same organization and for the same product, but belongs to another
// order. The amounts match the total of 10, so the item's order is the only thing wrong, and the
// answer is the one for an unknown item.
TEST_F(PaymentsTest, ASharedOrderItemMustBeOneOfTheOrdersItems) {
  const std::string product = Priced(10);
  const std::string order = OrderOf({{product, 1}});
  const std::string other_order = OrderOf({{product, 1}});
  const HttpAnswer answer = Pay(
      order, 10,
      {{"payment_order_items",
        ordered_json::array({{{"order_item_id", ItemIDs(other_order).at(0)}, {"amount", 10}}})}});
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(),
            OrderError("internal_error", "CreatePayment",
                       std::string(kCreated) + "order item not found: record not found"));
  EXPECT_EQ(PaymentsOf(order), 0);
  EXPECT_EQ(StoredColumn(order, "payment_status"), "pending");
}

// A line of more units than the ledger records (numeric(12,3)) is refused
// before anything is written, not answered with the database's overflow.
TEST_F(PaymentsTest, ALinePastTheLedgersRangeRefusesTheCompletingPaymentWhole) {
  // 1,000,000,001 × 0.01 = 10,000,000.01, which still fits an amount column, so the payment passes
  // the field rules. numeric(12,3) leaves nine digits before the point, at most 999,999,999 whole
  // units, so the quantity is what fails.
  const std::string product = Priced(0.01);
  const std::string order = OrderOf({{product, 1'000'000'001}});
  const HttpAnswer answer = Pay(order, 10000000.01);
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(),
            OrderError("internal_error", "CreatePayment",
                       std::string(kCreated) + "failed to create inventory movement for product " +
                           product + ": quantity past the ledger's range"));
  EXPECT_EQ(PaymentsOf(order), 0);
  EXPECT_EQ(StoredColumn(order, "payment_status"), "pending");
  // The product was never stocked, and the refused payment must not leave the row behind that a
  // completed sale would create.
  EXPECT_EQ(Stock(product), std::nullopt);
}

// Ten requests each offer the full 2 × 5 + 3 × 7 = 31. One completes the order, and the others
// must see its result, so the payments of one order have to take effect one after another.
TEST_F(PaymentsTest, OfSimultaneousFullPaymentsExactlyOneIsTaken) {
  const std::string first = Priced(5, 1);
  const std::string second = Priced(7, 2);
  Adjusted(admin_, first, outlet_, 100, "stock");
  Adjusted(admin_, second, outlet_, 100, "stock");
  const std::string order = OrderOf({{first, 2}, {second, 3}});
  constexpr int kPayments = 10;
  const std::string body = PaymentBody(order, method_, 31).dump();
  const std::vector<HttpAnswer> answers =
      testsupport::SendAtOnce(kPayments, [&](int) { return Call("POST", "/payments", body); });
  int taken = 0;
  for (const HttpAnswer& answer : answers) {
    if (answer.status == 200) {
      ++taken;
      continue;
    }
    // The refusal has to be this one: a database error or a complaint about the remaining balance
    // would mean that a payment worked from an outdated order.
    EXPECT_EQ(answer.Json(), OrderError("internal_error", "CreatePayment",
                                        std::string(kCreated) + "order is already fully paid"));
  }
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(PaymentsOf(order), 1);
  EXPECT_EQ(Stock(first), 98);
  EXPECT_EQ(Stock(second), 97);
  // One movement for each of the two lines, so the stock went out a single time.
  EXPECT_EQ(SalesOf(order), 2);
  EXPECT_EQ(StoredColumn(order, "status"), "completed");
}

// Of ten payments of 30 against 100, three fit and make 90; a fourth would make 120. If two
// payments read the same balance, more than three could be accepted.
TEST_F(PaymentsTest, SimultaneousPartPaymentsNeverPassTheTotal) {
  const std::string product = Priced(10);
  Adjusted(admin_, product, outlet_, 50, "stock");
  const std::string order = OrderOf({{product, 10}});  // 100.00
  constexpr int kPayments = 10;
  const std::string body = PaymentBody(order, method_, 30).dump();
  const std::vector<HttpAnswer> answers =
      testsupport::SendAtOnce(kPayments, [&](int) { return Call("POST", "/payments", body); });
  int taken = 0;
  for (const HttpAnswer& answer : answers) {
    if (answer.status == 200) {
      ++taken;
      continue;
    }
    // The order is never fully paid during this round, so the losers are refused for the balance
    // and not as already paid.
    EXPECT_EQ(answer.Json(),
              OrderError("internal_error", "CreatePayment",
                         std::string(kCreated) + "payment amount exceeds remaining balance"));
  }
  EXPECT_EQ(taken, 3);
  EXPECT_EQ(PaidOf(order), "90.00");
  EXPECT_EQ(StoredColumn(order, "payment_status"), "partial-refunded");
  // The last ten pays it off; stock goes out once.
  ASSERT_EQ(Pay(order, 10).status, 200);
  EXPECT_EQ(Stock(product), 40);
  EXPECT_EQ(SalesOf(order), 1);
}

// Orders naming the same products in different orders, paid at once: each
// payment takes the stock rows in product order, so none deadlocks.
TEST_F(PaymentsTest, SimultaneousPaymentsOverTheSameProductsAllPass) {
  const std::vector<std::string> products = {Priced(1), Priced(2), Priced(3)};
  for (const std::string& product : products) Adjusted(admin_, product, outlet_, 1000, "stock");
  constexpr int kOrders = 12;
  std::vector<std::string> orders;
  // The first index turns the starting product and i / 3 % 2 swaps the other two: order 0 names
  // products 0, 1, 2 and order 3 names 0, 2, 1. Six orders run through the six possible sequences,
  // so twelve use each of them twice.
  for (int i = 0; i < kOrders; ++i) {
    const std::string& a = products[i % 3];
    const std::string& b = products[(i + 1 + i / 3 % 2) % 3];
    const std::string& c = products[(i + 2 - i / 3 % 2) % 3];
    orders.push_back(OrderOf({{a, 1}, {b, 1}, {c, 1}}));
  }
  // 1 + 2 + 3 = 6 pays an order in full, so every payment here has to take stock from all three
  // products.
  const std::vector<HttpAnswer> answers = testsupport::SendAtOnce(
      kOrders, [&](int i) { return Pay(orders[static_cast<std::size_t>(i)], 6); });
  for (const HttpAnswer& answer : answers) EXPECT_EQ(answer.status, 200) << answer.body;
  // 1000 − 12 = 988 for each product; a higher figure would mean that one payment had overwritten
  // another's stock change.
  for (const std::string& product : products) EXPECT_EQ(Stock(product), 1000 - kOrders);
}

// Sends each request twice, once with another organization's id and once with an id that does not
// exist, and compares the two answers. A difference would tell the caller that the id exists
// elsewhere.
TEST_F(PaymentsTest, AnotherOrganizationsIdsAnswerLikeUnknownOnes) {
  const Caller other = SignIn("admin");
  const std::string foreign_product = NewProduct(other, {{"price", 10}})["id"];
  const std::string foreign_order = NewOrder(other, foreign_product)["id"];
  const std::string foreign_item = ItemIDs(foreign_order).at(0);
  const std::string foreign_method = NewPaymentMethod(other);
  // Both orders are recorded before the refused requests, so the comparison at the end shows any
  // change to either of them.
  const std::string foreign_stored = StoredOrder(foreign_order);
  const std::string product = Priced(10);
  const std::string order = OrderOf({{product, 1}});
  const std::string own_stored = StoredOrder(order);
  const std::string unknown = util::Uuid::NewV4().ToString();
  // The order, method and amounts are valid, which leaves the item as the only cause of a refusal.
  const auto with_share = [&](const std::string& item) {
    return PaymentBody(order, method_, 10,
                       {{"payment_order_items",
                         ordered_json::array({{{"order_item_id", item}, {"amount", 10}}})}})
        .dump();
  };
  struct Case {
    std::string name;
    std::string foreign_body;
    std::string unknown_body;
    std::string cause;
  };
  const Case cases[] = {
      {"order", PaymentBody(foreign_order, method_, 10).dump(),
       PaymentBody(unknown, method_, 10).dump(), "order not found: record not found"},
      {"payment method", PaymentBody(order, foreign_method, 10).dump(),
       PaymentBody(order, unknown, 10).dump(), "payment method not found: record not found"},
      {"order item", with_share(foreign_item), with_share(unknown),
       "order item not found: record not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer answer = Call("POST", "/payments", c.foreign_body);
    const HttpAnswer missing = Call("POST", "/payments", c.unknown_body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.status, missing.status);
    // Compares the raw text, so a difference in spelling or key order would count as well.
    EXPECT_EQ(answer.body, missing.body);
    EXPECT_EQ(answer.Json(),
              OrderError("internal_error", "CreatePayment", std::string(kCreated) + c.cause));
  }
  EXPECT_EQ(StoredOrder(foreign_order), foreign_stored);
  EXPECT_EQ(StoredOrder(order), own_stored);
  EXPECT_EQ(PaymentsOf(foreign_order), 0);
  EXPECT_EQ(PaymentsOf(order), 0);
}

// The manager pays with a product, order and payment method created under that same sign-in. The
// cashier's request is refused for the role with 403, and the one sent without a sign-in with 401.
TEST_F(PaymentsTest, OnlyAdminsAndManagersTakePayments) {
  const Caller manager = SignIn("manager");
  const std::string managed_order =
      NewOrder(manager, NewProduct(manager, {{"price", 4}})["id"])["id"];
  EXPECT_EQ(Paid(manager, PaymentBody(managed_order, NewPaymentMethod(manager), 4))["status"],
            "completed");

  const std::string order = OrderOf({{Priced(4), 1}});
  const Caller cashier = SignIn("cashier");
  const std::string body = PaymentBody(order, method_, 4).dump();
  const HttpAnswer refused = Call(cashier, "POST", "/payments", body);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.Json()["message"], "Insufficient permissions");
  EXPECT_EQ(Send("POST", "/api/v1/payments", body).status, 401);
  EXPECT_EQ(PaymentsOf(order), 0);
}

}  // namespace
