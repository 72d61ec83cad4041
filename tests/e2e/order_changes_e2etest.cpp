// The order changes and voids (PUT /orders/:id, PUT /orders/:id/customer,
// POST /orders/void) against the real server and PostgreSQL: the void
// tables, the totals in cents and never below 0 or below what was paid, each
// change whole or not at all, simultaneous voids never past a line's units,
// organization scope and roles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "internal/db/statement.h"
#include "tests/support/api_fixture.h"
#include "tests/support/concurrency.h"
#include "tests/support/envelopes.h"
#include "tests/support/order_fixture.h"

namespace {

using nlohmann::ordered_json;
using testsupport::HttpAnswer;
using testsupport::Success;

using Caller = testsupport::CatalogueCaller;

// The path lacks the /api/v1 prefix, which the last test adds by hand when it goes through Send
// instead of Call.
constexpr const char* kVoid = "/orders/void";

// The field checker's line for one broken rule of a void.
std::string VoidRuleBroken(const std::string& field, const std::string& tag) {
  // The field path stands in the text twice, index included: items[0].quantity with the tag min
  // gives "Key: 'VoidOrderRequest.items[0].quantity' Error:Field validation for
  // 'items[0].quantity' failed on the 'min' tag".
  return "Key: 'VoidOrderRequest." + field + "' Error:Field validation for '" + field +
         "' failed on the '" + tag + "' tag";
}

// The type is matched by case: "ALL" passes, while "all" is refused under the oneof rule in the
// field rule test.
ordered_json VoidAll(const std::string& order_id, const std::string& reason = "guest left") {
  return {{"order_id", order_id}, {"reason", reason}, {"type", "ALL"}};
}

// The items may be any JSON, null included, so that a test can send a wrong list. The default
// reason differs from VoidAll's and from the "earlier" some voids pass, which lets the stored
// reason tell which void wrote it.
ordered_json VoidItems(const std::string& order_id, ordered_json items,
                       const std::string& reason = "sent back") {
  return {
      {"order_id", order_id}, {"reason", reason}, {"type", "ITEM"}, {"items", std::move(items)}};
}

// The same JSON without regard to the order of object keys.
nlohmann::json Unordered(const ordered_json& value) { return nlohmann::json::parse(value.dump()); }

// The quantity is signed so that a test can send -1. A fraction does not fit through here and
// needs a body written by hand.
ordered_json Unit(const std::string& item_id, std::int64_t quantity) {
  return {{"order_item_id", item_id}, {"quantity", quantity}};
}

// The helpers read the tables directly and join the columns into one text, so that a test checks
// what was stored and not just what the server answered. Amounts are compared as the database
// prints them, with two decimals.
class OrderChangesTest : public testsupport::OrderTest {
 protected:
  // With the default cost of 0 the last field of Totals stays 0.00, so a test that is not about
  // costs need not work them out.
  std::string Priced(double price, double cost = 0) const {
    return NewProduct(admin_, {{"price", price}, {"cost", cost}})["id"];
  }

  // An order of the admin's with these lines; answers it as created.
  ordered_json OrderOf(const std::vector<ordered_json>& lines) const {
    // The tests count on the answer listing the lines in the order given here: ItemID(order, 0)
    // must be the first of them, ItemID(order, 1) the second.
    return Created(admin_, OrderBody(outlet_, ordered_json(lines)));
  }
  static std::string ItemID(const ordered_json& order, std::size_t index = 0) {
    return order["order_items"][index]["id"];
  }

  // A skip or a fatal failure in the base SetUp leaves only that function, so it has to be asked
  // for here. Without the return, the payment method would be requested on a fixture that was
  // never fully set up.
  void SetUp() override {
    OrderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    method_ = NewPaymentMethod(admin_);
  }

  // A payment of the order through the API, which must be taken.
  void Pay(const std::string& order_id, double amount) const {
    Paid(admin_, PaymentBody(order_id, method_, amount));
  }
  // The stock of the product at the admin's outlet, as text ("<none>" without a row).
  std::string Stock(const std::string& product_id) const {
    // A failed EXPECT does not end the function, hence the second test of rows below: it keeps a
    // failed or empty result from being indexed. The other readers of the tables guard themselves
    // the same way.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT quantity::text AS quantity FROM inventory WHERE outlet_id = $1 AND product_id = $2",
        {db::P(outlet_), db::P(product_id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    if (!rows.ok() || rows->empty()) return "<none>";
    return (*rows)[0].Text("quantity");
  }

  // The stored totals and void columns of an order, and the void columns of a line.
  std::string Totals(const std::string& order_id) const {
    // The fields come in the order subtotal, tax, discount, total, cost:
    // "22.00|2.20|0.00|24.20|9.00" is 22.00 plus 2.20 tax, no discount, 24.20 to pay, at a cost of
    // 9.00.
    return StoredColumn(order_id,
                        "concat_ws('|', subtotal, tax_amount, discount_amount, "
                        "total_amount, total_cost)");
  }
  std::string VoidState(const std::string& order_id) const {
    // concat_ws leaves out NULL arguments, which would shift the later fields; COALESCE keeps each
    // empty field in its place. An untouched order thus reads "pending|false|||false|pending". The
    // time of the void cannot be predicted, so only its presence is shown.
    return StoredColumn(
        order_id,
        "concat_ws('|', status, is_void::text, COALESCE(void_reason, ''), "
        "COALESCE(voided_by::text, ''), (voided_at IS NOT NULL)::text, payment_status)");
  }
  std::string StoredItem(const std::string& item_id) const {
    // The line keeps its ordered quantity, and voided units are counted beside it:
    // "3|1|10.00|true|false|cancelled|..." is a line of 3 with 1 unit, worth 10.00, voided. Reason
    // and user go through COALESCE so that their fields stay in place when NULL.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT concat_ws('|', quantity, refund_quantity, refund_amount, "
        "is_partially_refunded::text, "
        "is_fully_refunded::text, status, COALESCE(refund_reason, ''), COALESCE(refunded_by::text, "
        "''), "
        "(refunded_at IS NOT NULL)::text) AS line "
        "FROM order_items WHERE id = $1",
        {db::P(item_id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("line");
  }
  std::string StoredItems(const std::string& order_id) const {
    // Casting the whole row to text makes a change to any column visible, including columns no
    // test names. The ORDER BY keeps the text the same between two reads of unchanged lines.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT string_agg(i::text, ';' ORDER BY created_at, id) AS lines FROM order_items i "
        "WHERE order_id = $1",
        {db::P(order_id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("lines");
  }
  std::string Payments(const std::string& order_id) const {
    // An aggregate without GROUP BY gives one row even when no payment matches, so the first row
    // exists whenever the query succeeds, and COALESCE turns its NULL into an empty text. The
    // payments are joined in no fixed order, which is fine while a test makes at most one per
    // order.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT COALESCE(string_agg(concat_ws('|', amount, status), ';'), '') AS payments "
        "FROM payments WHERE order_id = $1",
        {db::P(order_id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    return rows.ok() ? (*rows)[0].Text("payments") : "<failed>";
  }

  // The status is left unchecked, since the tests use this for voids that pass and for voids that
  // are refused.
  HttpAnswer Void(const ordered_json& body) const { return Call("POST", kVoid, body.dump()); }
  HttpAnswer Update(const std::string& order_id, const ordered_json& body) const {
    return Call("PUT", Order(order_id), body.dump());
  }
  // The id is taken as plain text, not as a UUID, so that a malformed one such as "42" can be put
  // in the path.
  static std::string CustomerOf(const std::string& order_id) {
    return Order(order_id) + "/customer";
  }

  // Id of the payment method made afresh in SetUp. Pay uses it, and so does the race test that has
  // to build its payment body itself.
  std::string method_;

  // Whole and item voids share this answer. The table tests also compare an expected answer with
  // it to decide whether a case is to succeed.
  static ordered_json Voided() { return Success({{"message", "Order voided successfully"}}); }
  // For refusals that depend on the state of the order or its lines. A broken field rule carries
  // the code validation_failed and no such prefix, so the two kinds cannot be mistaken for each
  // other.
  static ordered_json VoidRefused(const std::string& cause) {
    return OrderError("internal_error", "VoidOrder", "failed to void order: " + cause);
  }
  // For refusals that need the stored order. A discount that is wrong in itself, such as a
  // negative one, is answered with "validation error: ..." and without this prefix.
  static ordered_json UpdateRefused(const std::string& cause) {
    return OrderError("internal_error", "UpdateOrder", "failed to update order: " + cause);
  }
  static ordered_json CustomerRefused(const std::string& cause) {
    return OrderError("internal_error", "SetOrderCustomer",
                      "failed to set customer for order: " + cause);
  }
};

// Unpaid and partly paid orders can be voided whole; fully paid and already voided ones cannot.
// Each case runs on its own fresh order, so no case depends on the one before.
TEST_F(OrderChangesTest, VoidingAWholeOrderDependsOnHowFarItIsPaid) {
  const std::string product = Priced(10, 4);
  const std::string user = UserID(admin_);
  struct Case {
    std::string name;
    // Brings a fresh order of 10 units (100.00) to the state under test.
    std::function<void(const std::string& order_id)> prepare;
    ordered_json answer;
    // The payments expected after the request, which also tell the expected payment status: an
    // empty text goes with "pending", a payment of 40.00 with "partial-refunded".
    std::string payments;
  };
  const Case cases[] = {
      {"pending", [](const std::string&) {}, Voided(), ""},
      {"partly paid", [this](const std::string& id) { Pay(id, 40); }, Voided(), "40.00|completed"},
      {"fully paid", [this](const std::string& id) { Pay(id, 100); },
       VoidRefused("cannot void fully paid order"), "100.00|completed"},
      {"already voided",
       [this](const std::string& id) { EXPECT_EQ(Void(VoidAll(id, "first")).status, 200); },
       VoidRefused("order is already voided"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ordered_json order = NewOrder(admin_, product, 10);
    const std::string id = order["id"];
    // This has to come before the snapshots, so that they include the payment or the first void.
    // For the order already voided, the unchanged snapshot then also proves that the reason
    // "first" was not overwritten.
    c.prepare(id);
    const std::string totals = Totals(id);
    const std::string items = StoredItems(id);
    const std::string before = StoredOrder(id);

    // Who voids, and in which organization, is the caller, whatever the body names.
    ordered_json body = VoidAll(id, "guest left");
    // The three ids are random and belong to nobody here. Had the server taken the user from the
    // body, VoidState would show another id than the caller's; had it taken the organization, the
    // void could not have found the order.
    body.update({{"user_id", util::Uuid::NewV4().ToString()},
                 {"voided_by", util::Uuid::NewV4().ToString()},
                 {"organization_id", util::Uuid::NewV4().ToString()}});
    const HttpAnswer answer = Void(body);
    EXPECT_EQ(answer.Json(), c.answer);
    if (c.answer == Voided()) {
      EXPECT_EQ(answer.status, 200);
      // The acting user is the caller; the payment status stays as it was.
      EXPECT_EQ(VoidState(id), "cancelled|true|guest left|" + user + "|true|" +
                                   (c.payments.empty() ? "pending" : "partial-refunded"));
    } else {
      EXPECT_EQ(answer.status, 500);
      // Comparing the stored order as a whole catches a refusal that had already written a reason,
      // a time or a status.
      EXPECT_EQ(StoredOrder(id), before);
    }
    // A void takes no money back and changes no line and no total.
    EXPECT_EQ(Totals(id), totals);
    EXPECT_EQ(StoredItems(id), items);
    EXPECT_EQ(Payments(id), c.payments);
  }
}

TEST_F(OrderChangesTest, ItemVoidsCountOnlyTheUnitsNotYetVoided) {
  // The rate is set before any order is created, because the expected totals include the tax from
  // the start. At 10 percent the tax must fall along with the subtotal in every void.
  SetTaxRate(admin_, outlet_, 0.1);
  const std::string ten = Priced(10, 4);
  const std::string two = Priced(2, 1);
  const std::string user = UserID(admin_);
  const std::string other_order = NewOrder(admin_, ten)["id"];
  const std::string others_item = NewOrder(admin_, ten)["order_items"][0]["id"];
  const std::string unknown = util::Uuid::NewV4().ToString();

  struct Case {
    std::string name;
    // Voids already done on the fresh order (3 × 10.00, 1 × 2.00), then the request.
    std::vector<ordered_json> earlier;
    // A function and not a ready list, because the line ids exist only once the loop has created
    // the order.
    std::function<ordered_json(const ordered_json& order)> items;
    // A null answer stands for the quantity refusal. Its text names the id of the first line,
    // which is not known yet when the table is built.
    ordered_json answer;
    // The first line and the order after it.
    std::string line;
    std::string totals;
    std::string state;
  };
  const auto first = [](const ordered_json& order) { return ItemID(order, 0); };
  // Read by StoredItem's fields: 3 units, none voided, 0.00 voided, neither flag set, status
  // pending, no reason, no user, no time.
  const std::string untouched_line = "3|0|0.00|false|false|pending|||false";
  // Voiding one 10.00 unit takes 32.00 to 22.00, the tax to 2.20 and the cost from 13.00 to 9.00.
  // The line turns cancelled with its first voided unit, although two remain, while the order
  // stays pending until no unit of any line is left.
  const Case cases[] = {
      {"one of three units",
       {},
       [&](const ordered_json& o) { return ordered_json::array({Unit(first(o), 1)}); },
       Voided(),
       "3|1|10.00|true|false|cancelled|sent back|" + user + "|true",
       "22.00|2.20|0.00|24.20|9.00",
       "pending|false|||false|pending"},
      {"every unit of every line",
       {},
       [&](const ordered_json& o) {
         // Nothing remains on either line, so the order itself becomes cancelled and takes over
         // the reason and the user of the item void.
         return ordered_json::array({Unit(first(o), 3), Unit(ItemID(o, 1), 1)});
       },
       Voided(),
       "3|3|30.00|false|true|cancelled|sent back|" + user + "|true",
       "0.00|0.00|0.00|0.00|0.00",
       "cancelled|true|sent back|" + user + "|true|pending"},
      {"the rest after an earlier void",
       {ordered_json::array({ordered_json{{"index", 0}, {"quantity", 2}}})},
       [&](const ordered_json& o) { return ordered_json::array({Unit(first(o), 1)}); },
       Voided(),
       "3|3|30.00|false|true|cancelled|sent back|" + user + "|true",
       "2.00|0.20|0.00|2.20|1.00",
       "pending|false|||false|pending"},
      {"past the units left after an earlier void",
       {ordered_json::array({ordered_json{{"index", 0}, {"quantity", 2}}})},
       [&](const ordered_json& o) { return ordered_json::array({Unit(first(o), 2)}); },
       ordered_json(),  // the quantity refusal, naming the line
       "3|2|20.00|true|false|cancelled|earlier|" + user + "|true",
       "12.00|1.20|0.00|13.20|5.00",
       "pending|false|||false|pending"},
      {"past the units of the line within one request",
       {},
       [&](const ordered_json& o) {
         // Either entry alone would fit in the 3 units, but together they ask for 4. The units
         // must therefore be added up across entries for the same line, and not each compared with
         // the stored row as it was before the request.
         return ordered_json::array({Unit(first(o), 2), Unit(first(o), 2)});
       },
       ordered_json(),
       untouched_line,
       "32.00|3.20|0.00|35.20|13.00",
       "pending|false|||false|pending"},
      {"a line of another order after a good one",
       {},
       [&](const ordered_json& o) {
         // The good entry comes first on purpose: if it were kept when the second one fails, the
         // line would read 1 voided unit instead of 0. The second line is from another order of
         // the same caller, which has its own message.
         return ordered_json::array({Unit(first(o), 1), Unit(others_item, 1)});
       },
       VoidRefused("order item does not belong to this order"),
       untouched_line,
       "32.00|3.20|0.00|35.20|13.00",
       "pending|false|||false|pending"},
      {"an unknown line after a good one",
       {},
       [&](const ordered_json& o) {
         // As above, the valid first entry must be undone. The id matches no line at all, hence
         // "not found" instead of "does not belong to this order".
         return ordered_json::array({Unit(first(o), 1), Unit(unknown, 1)});
       },
       VoidRefused("order item not found: record not found"),
       untouched_line,
       "32.00|3.20|0.00|35.20|13.00",
       "pending|false|||false|pending"},
      {"no lines",
       {},
       [](const ordered_json&) { return ordered_json::array(); },
       VoidRefused("items list is required when voiding specific items"),
       untouched_line,
       "32.00|3.20|0.00|35.20|13.00",
       "pending|false|||false|pending"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ordered_json order = OrderOf({Line(ten, 3), Line(two, 1)});
    const std::string id = order["id"];
    // The earlier voids name lines by index, which is turned into the id of this order's line
    // here. They must succeed, or the units left would differ from what the case expects, so a
    // failure ends the test.
    for (const ordered_json& earlier : c.earlier) {
      ordered_json items = ordered_json::array();
      for (const ordered_json& unit : earlier) {
        items.push_back(
            Unit(ItemID(order, unit["index"].get<std::size_t>()), unit["quantity"].get<int>()));
      }
      ASSERT_EQ(Void(VoidItems(id, items, "earlier")).status, 200);
    }
    // Taken after the earlier voids: a refused request must lead back to this state and not to the
    // order as it was created. With 2 of 3 units voided, that is 12.00 plus 1.20 tax.
    const std::string before = StoredOrder(id);
    const std::string items_before = StoredItems(id);

    const HttpAnswer answer = Void(VoidItems(id, c.items(order)));
    // The line id is known by now, so the null of the table can be replaced with the full refusal
    // text.
    const ordered_json expected =
        c.answer.is_null()
            ? VoidRefused("void quantity cannot exceed original quantity for item " + first(order))
            : c.answer;
    EXPECT_EQ(answer.Json(), expected);
    EXPECT_EQ(answer.status, expected == Voided() ? 200 : 500);
    EXPECT_EQ(StoredItem(first(order)), c.line);
    EXPECT_EQ(Totals(id), c.totals);
    EXPECT_EQ(VoidState(id), c.state);
    if (expected != Voided()) {
      // Refused whole: no line voided, no total lowered.
      EXPECT_EQ(StoredOrder(id), before);
      EXPECT_EQ(StoredItems(id), items_before);
    }
  }
  // The entry that named this line was refused, so the line must still show its one unit
  // untouched.
  EXPECT_EQ(StoredItem(others_item), "1|0|0.00|false|false|pending|||false");
  EXPECT_EQ(Totals(other_order), "10.00|1.00|0.00|11.00|4.00");
}

// These refusals carry the code validation_failed and the bare rule text, without the "failed to
// void order" prefix of refusals that concern the order itself.
TEST_F(OrderChangesTest, AVoidRequestBreakingAFieldRuleIsRefusedBeforeTheOrderIsRead) {
  const std::string product = Priced(5);
  const ordered_json order = NewOrder(admin_, product, 2);
  const std::string id = order["id"];
  const std::string item = ItemID(order);
  const std::string before = StoredOrder(id);
  // The body is taken by value, so erasing the key changes a copy and leaves the argument as it
  // was.
  const auto without = [](ordered_json body, const std::string& key) {
    body.erase(key);
    return body;
  };
  // A zero UUID counts as a missing order id. Items that are absent or null break required_if, but
  // an empty list passes the field rules and is refused later with its own message, as the item
  // void test shows. A missing quantity breaks required, a negative one min.
  const struct {
    std::string name;
    ordered_json body;
    // Several broken rules are answered together, one per text line, in the order order_id,
    // reason, type and then the fields of the items.
    std::string message;
  } cases[] = {
      {"no order", without(VoidAll(id), "order_id"), VoidRuleBroken("order_id", "required")},
      {"zero order", VoidAll(kZeroID), VoidRuleBroken("order_id", "required")},
      {"no reason", VoidAll(id, ""), VoidRuleBroken("reason", "required")},
      {"no type", without(VoidAll(id), "type"), VoidRuleBroken("type", "required")},
      {"another type",
       {{"order_id", id}, {"reason", "r"}, {"type", "all"}},
       VoidRuleBroken("type", "oneof")},
      {"items not sent", without(VoidItems(id, ordered_json::array()), "items"),
       VoidRuleBroken("items", "required_if")},
      {"items null", VoidItems(id, nullptr), VoidRuleBroken("items", "required_if")},
      {"a line without its item", VoidItems(id, ordered_json::array({{{"quantity", 1}}})),
       VoidRuleBroken("items[0].order_item_id", "required")},
      {"a line without its quantity",
       VoidItems(id, ordered_json::array({Unit(item, 1), {{"order_item_id", item}}})),
       VoidRuleBroken("items[1].quantity", "required")},
      {"a negative quantity", VoidItems(id, ordered_json::array({Unit(item, -1)})),
       VoidRuleBroken("items[0].quantity", "min")},
      {"every broken rule at once",
       {{"type", "x"}, {"items", {{{"quantity", -2}}}}},
       VoidRuleBroken("order_id", "required") + "\n" + VoidRuleBroken("reason", "required") + "\n" +
           VoidRuleBroken("type", "oneof") + "\n" +
           VoidRuleBroken("items[0].order_item_id", "required") + "\n" +
           VoidRuleBroken("items[0].quantity", "min")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer answer = Void(c.body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), OrderError("validation_failed", "VoidOrder", c.message));
  }
  // The JSON stops after the key, so there is nothing to check rules on: the code is
  // invalid_request and not validation_failed. Only the code is compared, not the parser's
  // wording.
  const HttpAnswer broken = Call("POST", kVoid, "{\"order_id\":");
  EXPECT_EQ(broken.status, 500);
  EXPECT_EQ(broken.Json()["errors"][0]["code"], "invalid_request");
  // A quantity of 1.5 is no integer and fails while the body is decoded, before the min rule could
  // look at it.
  const HttpAnswer fractional =
      Void(VoidItems(id, ordered_json::array({{{"order_item_id", item}, {"quantity", 1.5}}})));
  EXPECT_EQ(fractional.Json()["errors"][0]["code"], "invalid_request");
  EXPECT_EQ(StoredOrder(id), before);
}

// Two lower bounds are tested here on orders without tax: what is left may not be less than the
// discount, nor less than the payments. A void that meets the bound exactly passes.
TEST_F(OrderChangesTest, AVoidNeverLeavesATotalBelowZeroOrBelowWhatWasPaid) {
  const std::string ten = Priced(10);
  const std::string two = Priced(2);

  // 12.00 with a discount of 5.00: voiding the 10.00 line would leave -3.00.
  const ordered_json discounted = OrderOf({Line(ten, 1), Line(two, 1)});
  const std::string id = discounted["id"];
  // The total is now 12.00 - 5.00 = 7.00. The discount is a fixed amount and does not shrink with
  // the lines, which is what makes a later void able to go below zero.
  ASSERT_EQ(Update(id, {{"discount_amount", 5}}).status, 200);
  const std::string before = StoredOrder(id);
  const std::string refusal =
      "the order's discount of 5.00 is more than what remains after the void: lower the "
      "discount first, or void the whole order";
  EXPECT_EQ(Void(VoidItems(id, ordered_json::array({Unit(ItemID(discounted, 0), 1)}))).Json(),
            VoidRefused(refusal));
  // Voiding every line leaves -5.00 just the same.
  EXPECT_EQ(Void(VoidItems(id, ordered_json::array({Unit(ItemID(discounted, 0), 1),
                                                    Unit(ItemID(discounted, 1), 1)})))
                .Json(),
            VoidRefused(refusal));
  // One check serves both refusals above, since neither may have written anything.
  EXPECT_EQ(StoredOrder(id), before);
  // The smaller line can go: 10.00 remains, and less the full discount of 5.00 the total is 5.00.
  EXPECT_EQ(Void(VoidItems(id, ordered_json::array({Unit(ItemID(discounted, 1), 1)}))).status, 200);
  EXPECT_EQ(Totals(id), "10.00|0.00|5.00|5.00|0.00");
  // Voiding the whole order is not held back by the discount, as the refusal text itself advises.
  // It leaves the totals alone, so nothing can go negative.
  EXPECT_EQ(Void(VoidAll(id)).status, 200);

  // 100.00 with 40.00 paid: 30.00 would be left to a payment of -10.00.
  const ordered_json paid = NewOrder(admin_, ten, 10);
  const std::string paid_id = paid["id"];
  Pay(paid_id, 40);
  EXPECT_EQ(Void(VoidItems(paid_id, ordered_json::array({Unit(ItemID(paid), 7)}))).Json(),
            VoidRefused("voiding these items would bring the total below the 40.00 already paid"));
  EXPECT_EQ(Totals(paid_id), "100.00|0.00|0.00|100.00|0.00");
  // Six units leave exactly the 40.00 already paid, which is allowed; seven would have left 30.00.
  EXPECT_EQ(Void(VoidItems(paid_id, ordered_json::array({Unit(ItemID(paid), 6)}))).status, 200);
  EXPECT_EQ(Totals(paid_id), "40.00|0.00|0.00|40.00|0.00");
  // Voiding the rest voids the order, which keeps its payment as a whole void does.
  EXPECT_EQ(Void(VoidItems(paid_id, ordered_json::array({Unit(ItemID(paid), 4)}))).status, 200);
  // The first 15 characters are "cancelled|true|", that is the status and the void flag; reason,
  // user and time are left out.
  EXPECT_EQ(VoidState(paid_id).substr(0, 15), "cancelled|true|");
  EXPECT_EQ(Payments(paid_id), "40.00|completed");
}

// Ten requests for one unit each compete for a line of five. If two of them read the same count of
// voided units before either wrote, more than five would succeed.
TEST_F(OrderChangesTest, SimultaneousItemVoidsNeverVoidMoreUnitsThanTheLineHas) {
  constexpr int kRequests = 10;
  const std::string product = Priced(3, 1);
  // Five units to void, and a second line that keeps the order open.
  const ordered_json order = OrderOf({Line(product, 5), Line(product, 1)});
  const std::string id = order["id"];
  const std::string item = ItemID(order);
  // The body is built once, before the requests start, so all of them send the same bytes and the
  // threads share nothing but constant text.
  const std::string one_unit = VoidItems(id, ordered_json::array({Unit(item, 1)})).dump();
  const std::vector<HttpAnswer> answers =
      testsupport::SendAtOnce(kRequests, [&](int) { return Call("POST", kVoid, one_unit); });
  int voided = 0;
  for (const HttpAnswer& answer : answers) {
    if (answer.status == 200) {
      ++voided;
      continue;
    }
    // The losers must get the ordinary quantity refusal. An error from the database, such as a
    // deadlock, would also be no 200 but fails here.
    EXPECT_EQ(answer.Json(),
              VoidRefused("void quantity cannot exceed original quantity for item " + item));
  }
  EXPECT_EQ(voided, 5);
  // The 35 characters end inside the reason "sent back", so the user and the time are not
  // compared. All 5 units are voided, for 5 × 3.00 = 15.00.
  EXPECT_EQ(StoredItem(item).substr(0, 35), "5|5|15.00|false|true|cancelled|sent");
  // Of 18.00 only the single unit of the second line is left, 3.00 at a cost of 1.00. A lost
  // update among the voids would leave a higher amount.
  EXPECT_EQ(Totals(id), "3.00|0.00|0.00|3.00|1.00");
  EXPECT_EQ(VoidState(id), "pending|false|||false|pending");
}

TEST_F(OrderChangesTest, ADiscountAndAVoidRacingNeverMakeANegativeTotal) {
  const std::string ten = Priced(10);
  const std::string two = Priced(2);
  const ordered_json order = OrderOf({Line(ten, 1), Line(two, 1)});
  const std::string id = order["id"];
  // Either alone passes; after the other neither does.
  const std::vector<HttpAnswer> answers = testsupport::SendAtOnce(2, [&](int i) {
    // Request 0 is the discount, request 1 the void of the 10.00 line.
    return i == 0 ? Update(id, {{"discount_amount", 5}})
                  : Void(VoidItems(id, ordered_json::array({Unit(ItemID(order), 1)})));
  });
  std::vector<long> statuses = {answers[0].status, answers[1].status};
  // Which request wins is not fixed, so the statuses are sorted and only their combination is
  // checked: one success, one refusal.
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<long>{200, 500}));
  const std::string totals = Totals(id);
  // If the discount came first, the total is 12.00 - 5.00 = 7.00 and the void would have left
  // -3.00. If the void came first, 2.00 remains and a discount of 5.00 exceeds it.
  EXPECT_TRUE(totals == "12.00|0.00|5.00|7.00|0.00" || totals == "2.00|0.00|0.00|2.00|0.00")
      << totals;
}

TEST_F(OrderChangesTest, APaymentAndAVoidRacingLeaveEitherAPaidOrderOrAVoidedOne) {
  const std::string product = Priced(10, 4);
  // Enough stock for both cases, which sell at most 3 units each.
  Adjusted(admin_, product, outlet_, 10, "delivery");
  const struct {
    std::string name;
    std::function<ordered_json(const ordered_json& order)> void_body;
  } cases[] = {
      {"the whole order", [](const ordered_json& o) { return VoidAll(o["id"]); }},
      {"one unit",
       [](const ordered_json& o) {
         return VoidItems(o["id"], ordered_json::array({Unit(ItemID(o), 1)}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Read again for each case, because the first one may have sold 3 units already.
    const std::string stock = Stock(product);
    // 3 units, 30.00: the payment covers the whole total as it was.
    const ordered_json order = NewOrder(admin_, product, 3);
    const std::string id = order["id"];
    // Both bodies are ready before the start, so that the two requests leave as close together as
    // possible.
    const std::string pay = PaymentBody(id, method_, 30).dump();
    const std::string void_body = c.void_body(order).dump();
    const std::vector<HttpAnswer> answers = testsupport::SendAtOnce(2, [&](int i) {
      return i == 0 ? Call("POST", "/payments", pay) : Call("POST", kVoid, void_body);
    });
    // Exactly one may succeed, also when a single unit is voided: after that void 20.00 is due and
    // the payment of 30.00 no longer fits, and after the payment the order is fully paid and
    // cannot be voided.
    const bool paid = answers[0].status == 200;
    const bool voided = answers[1].status == 200;
    // One wins; the other sees what it wrote and is refused.
    EXPECT_NE(paid, voided) << answers[0].body << answers[1].body;
    if (paid) {
      EXPECT_EQ(answers[1].Json(), VoidRefused("cannot void fully paid order"));
      EXPECT_EQ(VoidState(id), "completed|false|||false|completed");
      EXPECT_EQ(Payments(id), "30.00|completed");
      // The stock goes down with the payment that completes the order, by all 3 units since none
      // was voided.
      EXPECT_EQ(Stock(product), std::to_string(std::stoll(stock) - 3));
    } else {
      // A refused payment must leave no payment row and no stock movement behind, even though it
      // was meant to complete the order.
      EXPECT_EQ(Payments(id), "");
      EXPECT_EQ(Stock(product), stock);
      EXPECT_EQ(StoredColumn(id, "payment_status"), "pending");
    }
  }
}

// The sale booked on completion must count the units still on each line, not the ordered quantity.
// One line keeps 1 of 3 units and the other loses its only one, which covers a part void and a
// full one.
TEST_F(OrderChangesTest, VoidedUnitsStayInStockWhenTheRestIsPaid) {
  const std::string ten = Priced(10, 4);
  const std::string two = Priced(2, 1);
  Adjusted(admin_, ten, outlet_, 10, "delivery");
  Adjusted(admin_, two, outlet_, 10, "delivery");
  const ordered_json order = OrderOf({Line(ten, 3), Line(two, 1)});
  const std::string id = order["id"];
  ASSERT_EQ(Void(VoidItems(id, ordered_json::array(
                                   {Unit(ItemID(order, 0), 2), Unit(ItemID(order, 1), 1)})))
                .status,
            200);
  // 10.00 is left of 32.00: paying it completes the order.
  Pay(id, 10);
  EXPECT_EQ(VoidState(id), "completed|false|||false|completed");
  // 10 delivered less the 1 unit left of the 3 ordered; the ordered quantity would have given 7.
  EXPECT_EQ(Stock(ten), "9");
  EXPECT_EQ(Stock(two), "10");
  // The sales are joined into one text, so a second movement would show up behind a semicolon. The
  // fully voided line must leave none at all, not even one of quantity 0, and a sale is stored as
  // a negative quantity.
  const util::Result<db::Rows> sales = db_->Exec(
      "SELECT string_agg(concat_ws('|', item_id, quantity), ';') AS sales "
      "FROM inventory_movements WHERE order_id = $1 AND movement_type = 'sale'",
      {db::P(id)});
  // This must end the test on failure, since the next statement reads the first row.
  ASSERT_TRUE(sales.ok()) << sales.error().message;
  EXPECT_EQ((*sales)[0].Text("sales"), ten + "|-1.000");
}

TEST_F(OrderChangesTest, AnUpdateSetsTheTextsTheDiscountAndTheMergedMetadata) {
  SetTaxRate(admin_, outlet_, 0.1);
  const std::string product = Priced(10, 4);
  const ordered_json order =
      Created(admin_, OrderBody(outlet_, ordered_json::array({Line(product, 3)}),
                                {{"customer_name", "Ana"}, {"table_number", "T1"}}));
  const std::string id = order["id"];

  // One request changes several fields at once. The total must be computed anew as 30.00 + 3.00 -
  // 3.30 = 29.70, while subtotal, tax and cost stay as they are.
  const HttpAnswer answer = Update(id, {{"table_number", "T9"},
                                        {"status", "preparing"},
                                        {"discount_amount", 3.3},
                                        {"notes", "not kept"},
                                        {"metadata", {{"seat", 2}, {"customer_name", "Bo"}}}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  const ordered_json updated = answer.Json()["data"];
  EXPECT_EQ(updated["id"], id);
  EXPECT_EQ(updated["table_number"], "T9");
  EXPECT_EQ(updated["status"], "preparing");
  EXPECT_EQ(updated["subtotal"], 30.0);
  EXPECT_EQ(updated["tax_amount"], 3.0);
  EXPECT_EQ(updated["discount_amount"], 3.3);
  EXPECT_EQ(updated["total_amount"], 29.7);
  // The notes sent above are neither stored nor refused: the request succeeds and the answer still
  // has null.
  EXPECT_EQ(updated["notes"], nullptr);
  EXPECT_EQ(Unordered(updated["metadata"]), (nlohmann::json{{"customer_name", "Bo"}, {"seat", 2}}));
  EXPECT_EQ(updated["order_items"].size(), 1u);
  EXPECT_EQ(Totals(id), "30.00|3.00|3.30|29.70|12.00");

  // Absent fields stay as they are; the discount can take the total to 0 exactly.
  const ordered_json zero = Update(id, {{"discount_amount", 33}}).Json()["data"];
  EXPECT_EQ(zero["table_number"], "T9");
  EXPECT_EQ(zero["status"], "preparing");
  EXPECT_EQ(Unordered(zero["metadata"]), (nlohmann::json{{"customer_name", "Bo"}, {"seat", 2}}));
  EXPECT_EQ(Totals(id), "30.00|3.00|33.00|0.00|12.00");
  // An empty object is a valid update. The checks below prove that it neither resets the discount
  // to 0 nor clears the texts or the metadata.
  EXPECT_EQ(Update(id, ordered_json::object()).status, 200);
  EXPECT_EQ(StoredColumn(id, "concat_ws('|', table_number, status, metadata)"),
            R"(T9|preparing|{"seat": 2, "customer_name": "Bo"})");
  EXPECT_EQ(Totals(id), "30.00|3.00|33.00|0.00|12.00");
}

// The refusals come from different stages: decoding the body, checking the fields by themselves,
// and comparing them with the stored order. Code and message tell them apart, and the stored order
// must be the same after each.
TEST_F(OrderChangesTest, RefusedUpdatesChangeNothing) {
  const std::string product = Priced(10);
  const ordered_json order = NewOrder(admin_, product, 3);
  const std::string id = order["id"];
  // Metadata of 10,000 bytes stored: another 10,000 merged would pass 16 KiB.
  ASSERT_EQ(Update(id, {{"metadata", {{"a", std::string(10000, 'a')}}}}).status, 200);
  const ordered_json voided = NewOrder(admin_, product);
  ASSERT_EQ(Void(VoidAll(voided["id"])).status, 200);
  // 20.00 of 30.00 is paid, so a discount may take off at most 10.00: 10.01 would leave 19.99.
  const ordered_json partly = NewOrder(admin_, product, 3);
  Pay(partly["id"], 20);
  const ordered_json fully = NewOrder(admin_, product, 3);
  Pay(fully["id"], 30);

  // This rule looks at the metadata of the request alone. Two pieces of 10,000 bytes each pass it
  // and are refused only when merged, since the result exceeds 16,384 bytes; that refusal has
  // another code and text.
  const std::string rule =
      "Key: 'UpdateOrderRequest.metadata' Error:Field validation for 'metadata' failed on the "
      "'max' tag";
  const struct {
    std::string name;
    std::string order_id;
    ordered_json body;
    ordered_json answer;
  } cases[] = {
      {"a discount past subtotal plus tax",
       id,
       {{"discount_amount", 30.01}},
       UpdateRefused("discount amount cannot exceed the order's subtotal plus tax (30.00)")},
      {"a negative discount",
       id,
       {{"discount_amount", -0.01}},
       OrderError("internal_error", "UpdateOrder",
                  "validation error: discount amount cannot be negative")},
      {"a discount past its column",
       id,
       {{"discount_amount", 100000000}},
       OrderError("internal_error", "UpdateOrder",
                  "validation error: discount amount must be less than 100000000")},
      {"metadata merged past 16 KiB",
       id,
       {{"metadata", {{"b", std::string(10000, 'b')}}}},
       UpdateRefused("order metadata must be at most 16384 bytes of JSON")},
      {"metadata past 16 KiB alone",
       id,
       {{"metadata", {{"b", std::string(16400, 'b')}}}},
       OrderError("validation_failed", "UpdateOrder", rule)},
      {"a voided order",
       voided["id"],
       {{"status", "pending"}},
       UpdateRefused("cannot modify voided order")},
      {"a discount below what was paid",
       partly["id"],
       {{"discount_amount", 10.01}},
       UpdateRefused("discount amount would bring the total below the 20.00 already paid")},
      {"a discount of a fully paid order",
       fully["id"],
       {{"discount_amount", 1}},
       UpdateRefused("cannot change the discount of a fully paid order")},
      {"a zero id",
       kZeroID,
       {{"status", "ready"}},
       OrderError("internal_error", "UpdateOrder", "invalid order ID")},
      {"an unknown order",
       util::Uuid::NewV4().ToString(),
       {{"status", "ready"}},
       UpdateRefused("order not found: record not found")},
      {"a text for the discount",
       id,
       {{"discount_amount", "5"}},
       OrderError("invalid_request", "UpdateOrder",
                  "json: cannot unmarshal string into field UpdateOrderRequest.discount_amount "
                  "of type number")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Also read for the zero and the unknown id, where no order exists; there the two readings
    // simply have to agree.
    const std::string before = StoredOrder(c.order_id);
    const HttpAnswer answer = Update(c.order_id, c.body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), c.answer);
    EXPECT_EQ(StoredOrder(c.order_id), before);
  }
  // An id that cannot be parsed has its own code, unlike the zero UUID, which is well formed and
  // gets internal_error.
  const HttpAnswer bad_id = Call("PUT", Order("not-a-uuid"), "{}");
  EXPECT_EQ(bad_id.status, 500);
  EXPECT_EQ(bad_id.Json()["errors"][0]["code"], "invalid_id");

  // What a paid order still takes: a discount it can bear, its texts.
  EXPECT_EQ(Update(partly["id"], {{"discount_amount", 10}}).status, 200);
  // 30.00 - 10.00 leaves exactly the 20.00 paid, one cent more than the refused case would have
  // left.
  EXPECT_EQ(Totals(partly["id"]), "30.00|0.00|10.00|20.00|0.00");
  // A discount of 0 is what the order already has. Sending it is not treated as a change, so the
  // fully paid order accepts the request and its new status.
  EXPECT_EQ(Update(fully["id"], {{"status", "ready"}, {"discount_amount", 0}}).status, 200);
  EXPECT_EQ(StoredColumn(fully["id"], "status"), "ready");
}

TEST_F(OrderChangesTest, ACustomerIsSetOnPendingOrdersOfTheCallersOrganization) {
  const std::string product = Priced(4);
  const HttpAnswer made = Call("POST", "/customers", ordered_json{{"name", "Walk-in"}}.dump());
  ASSERT_EQ(made.status, 200) << made.body;
  const std::string customer = made.Json()["data"]["id"];
  const std::string id = NewOrder(admin_, product)["id"];

  // The answer names the customer, so the name sent at creation has to come back from the stored
  // customer.
  const HttpAnswer answer =
      Call("PUT", CustomerOf(id), ordered_json{{"customer_id", customer}}.dump());
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json(), Success({{"order_id", id},
                                    {"customer_id", customer},
                                    {"message", "Customer 'Walk-in' successfully set for order"}}));
  EXPECT_EQ(StoredColumn(id, "customer_id"), customer);

  const Caller other = SignIn("admin");
  const std::string foreign_order = NewOrder(other, NewProduct(other)["id"])["id"];
  const std::string foreign_customer = NewCustomer(other);
  // The status is written straight to the table, because the case needs just an order that is no
  // longer pending, without a payment.
  const std::string completed = NewOrder(admin_, product)["id"];
  SetOrder(completed, "status = 'completed'");
  const std::string unknown = util::Uuid::NewV4().ToString();
  // Customers that do not exist and customers of another organization share this one text, so the
  // answer does not tell which of the two it was.
  const std::string no_customer =
      "customer not found or does not belong to the organization: record not found";
  // Each case is wrong in one respect only, and the other ids are valid ones, so the refusal can
  // be traced to that respect.
  const struct {
    std::string name;
    std::string path;
    ordered_json body;
    ordered_json answer;
  } cases[] = {
      {"another organization's order",
       CustomerOf(foreign_order),
       {{"customer_id", customer}},
       CustomerRefused("order does not belong to the organization")},
      {"an unknown order",
       CustomerOf(unknown),
       {{"customer_id", customer}},
       CustomerRefused("order not found: record not found")},
      {"another organization's customer",
       CustomerOf(id),
       {{"customer_id", foreign_customer}},
       CustomerRefused(no_customer)},
      {"an unknown customer",
       CustomerOf(id),
       {{"customer_id", unknown}},
       CustomerRefused(no_customer)},
      {"an order no longer pending",
       CustomerOf(completed),
       {{"customer_id", customer}},
       CustomerRefused("customer can only be set for pending orders")},
      {"no customer", CustomerOf(id), ordered_json::object(),
       OrderError("internal_error", "SetOrderCustomer",
                  "validation error: customer ID is required")},
      {"a zero order id",
       CustomerOf(kZeroID),
       {{"customer_id", customer}},
       OrderError("internal_error", "SetOrderCustomer", "invalid order ID")},
      {"an order id that is no UUID",
       CustomerOf("42"),
       {{"customer_id", customer}},
       OrderError("invalid_id", "SetOrderCustomer", "Invalid order ID")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The order already has a customer from the successful request, so a refusal that cleared or
    // replaced it would show here.
    const std::string own = StoredOrder(id);
    const std::string theirs = StoredOrder(foreign_order);
    const HttpAnswer refused = Call("PUT", c.path, c.body.dump());
    EXPECT_EQ(refused.status, 500);
    EXPECT_EQ(refused.Json(), c.answer);
    EXPECT_EQ(StoredOrder(id), own);
    EXPECT_EQ(StoredOrder(foreign_order), theirs);
  }
  // The foreign customer's answer is the unknown one's, byte for byte.
  EXPECT_EQ(
      Call("PUT", CustomerOf(id), ordered_json{{"customer_id", foreign_customer}}.dump()).body,
      Call("PUT", CustomerOf(id), ordered_json{{"customer_id", unknown}}.dump()).body);
}

// Each case sends the same request twice, once with ids of the other organization and once with
// ids nobody has, and the two answers must match to the byte.
TEST_F(OrderChangesTest, AnotherOrganizationsOrdersAndLinesAnswerLikeUnknownOnes) {
  const Caller other = SignIn("admin");
  const ordered_json foreign = NewOrder(other, NewProduct(other)["id"], 2);
  const std::string foreign_id = foreign["id"];
  const std::string foreign_item = ItemID(foreign);
  const std::string foreign_stored = StoredOrder(foreign_id);
  const std::string foreign_items = StoredItems(foreign_id);
  // The last case needs an order of the caller's own, so that the order is found and the lookup
  // fails at the foreign line.
  const ordered_json own = NewOrder(admin_, Priced(5), 2);
  const std::string own_id = own["id"];
  const std::string own_stored = StoredOrder(own_id);
  const std::string unknown = util::Uuid::NewV4().ToString();

  // A foreign line on an own order is "not found", whereas a line from another order of the same
  // organization gets "does not belong to this order" in the item void test. The line lookup
  // therefore has to respect the organization.
  const struct {
    std::string name;
    std::string method;
    std::string foreign_path;
    std::string unknown_path;
    ordered_json foreign_body;
    ordered_json unknown_body;
    ordered_json answer;
  } cases[] = {
      {"update",
       "PUT",
       Order(foreign_id),
       Order(unknown),
       {{"status", "ready"}},
       {{"status", "ready"}},
       UpdateRefused("order not found: record not found")},
      {"void all", "POST", kVoid, kVoid, VoidAll(foreign_id), VoidAll(unknown),
       VoidRefused("order not found: record not found")},
      {"void items", "POST", kVoid, kVoid,
       VoidItems(foreign_id, ordered_json::array({Unit(foreign_item, 1)})),
       VoidItems(unknown, ordered_json::array({Unit(foreign_item, 1)})),
       VoidRefused("order not found: record not found")},
      {"void their line on our order", "POST", kVoid, kVoid,
       VoidItems(own_id, ordered_json::array({Unit(foreign_item, 1)})),
       VoidItems(own_id, ordered_json::array({Unit(unknown, 1)})),
       VoidRefused("order item not found: record not found")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer answer = Call(c.method, c.foreign_path, c.foreign_body.dump());
    const HttpAnswer missing = Call(c.method, c.unknown_path, c.unknown_body.dump());
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.status, missing.status);
    EXPECT_EQ(answer.body, missing.body);
    EXPECT_EQ(answer.Json(), c.answer);
  }
  // Checked once after the whole table, as none of the requests above may have written to either
  // order.
  EXPECT_EQ(StoredOrder(foreign_id), foreign_stored);
  EXPECT_EQ(StoredItems(foreign_id), foreign_items);
  EXPECT_EQ(StoredOrder(own_id), own_stored);
}

TEST_F(OrderChangesTest, OnlyAdminsAndManagersChangeOrders) {
  const Caller manager = SignIn("manager");
  const ordered_json managed = NewOrder(manager, NewProduct(manager)["id"]);
  EXPECT_EQ(Call(manager, "PUT", Order(managed["id"]), R"({"status":"ready"})").status, 200);
  // The order was just set to ready, so this also shows that a void is not limited to pending
  // orders.
  EXPECT_EQ(Call(manager, "POST", kVoid, VoidAll(managed["id"]).dump()).status, 200);

  const ordered_json order = NewOrder(admin_, Priced(2));
  const std::string id = order["id"];
  const std::string stored = StoredOrder(id);
  const Caller cashier = SignIn("cashier");
  const std::string customer = NewCustomer(admin_);
  // The bodies are all valid and name an existing order and customer, so that the role, or the
  // missing sign-in, is the only ground for refusal.
  const struct {
    std::string method;
    std::string path;
    std::string body;
  } routes[] = {
      {"PUT", Order(id), R"({"status":"ready"})"},
      {"PUT", CustomerOf(id), ordered_json{{"customer_id", customer}}.dump()},
      {"POST", kVoid, VoidAll(id).dump()},
  };
  for (const auto& route : routes) {
    SCOPED_TRACE(route.method + " " + route.path);
    const HttpAnswer answer = Call(cashier, route.method, route.path, route.body);
    // A 403 sets this apart from the refusals by order rules, which answer 500 in the tests above.
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(answer.Json()["message"], "Insufficient permissions");
    // Send passes no caller, so the same request without a sign-in must get 401 and not 403.
    EXPECT_EQ(Send(route.method, "/api/v1" + route.path, route.body).status, 401);
  }
  EXPECT_EQ(StoredOrder(id), stored);
}

}  // namespace
