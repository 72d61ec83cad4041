// The order creation and add-items endpoints (POST /orders and
// /orders/:id/add-items) against the real server and PostgreSQL: every line
// priced from the catalogue in cents, numbers per outlet and month (also under
// simultaneous creations), the refusals with their exact causes and nothing
// stored after one, add-items under simultaneous requests, organization scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/statement.h"
#include "internal/util/time_util.h"
#include "tests/support/api_fixture.h"
#include "tests/support/concurrency.h"
#include "tests/support/envelopes.h"
#include "tests/support/order_fixture.h"

namespace {

using nlohmann::ordered_json;
using testsupport::HttpAnswer;
using testsupport::Success;

using Caller = testsupport::CatalogueCaller;

std::vector<std::string> Keys(const ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// The same JSON without regard to the order of object keys.
nlohmann::json Unordered(const ordered_json& value) { return nlohmann::json::parse(value.dump()); }

// The largest JSON text one metadata or modifiers value may take.
constexpr std::size_t kMaxJsonBytes = 16 * 1024;

// The field checker's line for one broken rule.
std::string RuleBroken(const std::string& record, const std::string& field,
                       const std::string& tag) {
  return "Key: '" + record + "." + field + "' Error:Field validation for '" + field +
         "' failed on the '" + tag + "' tag";
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// "ORD/yyyymm/" of the current month in UTC, the time zone the tests run in.
std::string MonthPrefix() {
  const std::string now = util::FormatRfc3339(util::Now());
  return "ORD/" + now.substr(0, 4) + now.substr(5, 2) + "/";
}

// The number of this month's n-th order of an outlet.
std::string Number(int n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
  return MonthPrefix() + digits;
}

class OrdersTest : public testsupport::OrderTest {
 protected:
  // A product of the admin's category with this price and cost; answers its id.
  std::string Priced(double price, double cost = 0) const {
    return NewProduct(admin_, {{"price", price}, {"cost", cost}})["id"];
  }

  // The stored lines of an order as "unit_price|total_price|unit_cost|total_cost",
  // in the order they were inserted.
  std::vector<std::string> StoredLines(const std::string& order_id) const {
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT concat_ws('|', unit_price, total_price, unit_cost, total_cost) AS line "
        "FROM order_items WHERE order_id = $1 ORDER BY created_at, id",
        {db::P(order_id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    std::vector<std::string> lines;
    if (rows.ok()) {
      for (std::size_t i = 0; i < rows->size(); ++i) lines.push_back((*rows)[i].Text("line"));
    }
    return lines;
  }

  // Adds lines to an order through the API; answers the add-items answer,
  // which must be 200.
  ordered_json Added(const std::string& order_id, const ordered_json& body) const {
    const HttpAnswer answer = Call("POST", AddItemsTo(order_id), body.dump());
    EXPECT_EQ(answer.status, 200) << body.dump() << " answered " << answer.body;
    return answer.status == 200 ? answer.Json()["data"] : ordered_json::object();
  }

  static ordered_json Amounts(const ordered_json& order) {
    return {{"subtotal", order["subtotal"]},
            {"tax_amount", order["tax_amount"]},
            {"total_amount", order["total_amount"]}};
  }
  static std::vector<std::string> ProductsOf(const ordered_json& order) {
    std::vector<std::string> products;
    for (const ordered_json& line : order["order_items"]) products.push_back(line["product_id"]);
    return products;
  }

  ordered_json Got(const std::string& order_id) const {
    const HttpAnswer answer = Call("GET", Order(order_id));
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.Json();
  }
};

TEST_F(OrdersTest, CreationPricesTheLinesFromTheCatalogueAndAnswersTheStoredOrder) {
  SetTaxRate(admin_, outlet_, 0.1);
  const ordered_json product = NewProduct(admin_, {{"price", 10}, {"cost", 3}});
  const std::string product_id = product["id"];
  const std::string large = NewVariant(admin_, product_id, "Large", 2.5, 0);
  const ordered_json modifiers = ordered_json::array({{{"name", "extra shot"}, {"price", 1}}});
  // The client's unit price and user are not the server's: both are replaced.
  const ordered_json line = Line(product_id, 3,
                                 {{"product_variant_id", large},
                                  {"unit_price", 1.0},
                                  {"modifiers", modifiers},
                                  {"notes", "no sugar"},
                                  {"metadata", {{"seat", 2}}}});
  const ordered_json body = OrderBody(outlet_, ordered_json::array({line}),
                                      {{"user_id", util::Uuid::NewV4().ToString()},
                                       {"table_number", "T7"},
                                       {"notes", "not kept"},
                                       {"customer_name", "Ana"}});
  const HttpAnswer answer = Call("POST", "/orders", body.dump());
  ASSERT_EQ(answer.status, 200) << answer.body;
  // Amounts are written as doubles.
  EXPECT_NE(answer.body.find(R"("subtotal":37.5,"tax_amount":3.75,"discount_amount":0.0,)"
                             R"("total_amount":41.25,"notes":null,)"),
            std::string::npos)
      << answer.body;
  const ordered_json order = answer.Json()["data"];
  const std::string id = order["id"];

  EXPECT_EQ(Keys(order),
            (std::vector<std::string>{"id", "order_number", "outlet_id", "user_id", "table_number",
                                      "order_type", "status", "subtotal", "tax_amount",
                                      "discount_amount", "total_amount", "notes", "metadata",
                                      "created_at", "updated_at", "order_items"}));
  EXPECT_EQ(order["order_number"], Number(1));
  EXPECT_EQ(order["outlet_id"], outlet_);
  EXPECT_EQ(order["user_id"], UserID(admin_));
  EXPECT_EQ(order["table_number"], "T7");
  EXPECT_EQ(order["order_type"], "dine_in");
  EXPECT_EQ(order["status"], "pending");
  EXPECT_EQ(order["subtotal"], 37.5);
  EXPECT_EQ(order["tax_amount"], 3.75);
  EXPECT_EQ(order["discount_amount"], 0.0);
  EXPECT_EQ(order["total_amount"], 41.25);
  EXPECT_EQ(order["notes"], nullptr);
  EXPECT_EQ(order["metadata"], (ordered_json{{"customer_name", "Ana"}}));
  EXPECT_TRUE(util::ParseTimestamp(order["created_at"].get<std::string>()).has_value());

  ASSERT_EQ(order["order_items"].size(), 1u);
  const ordered_json& item = order["order_items"][0];
  EXPECT_EQ(Keys(item),
            (std::vector<std::string>{"id", "order_id", "product_id", "product_name",
                                      "product_variant_id", "product_variant_name", "quantity",
                                      "unit_price", "total_price", "modifiers", "notes", "metadata",
                                      "status", "created_at", "updated_at"}));
  EXPECT_EQ(item["order_id"], id);
  EXPECT_EQ(item["product_id"], product_id);
  EXPECT_EQ(item["product_name"], product["name"]);
  EXPECT_EQ(item["product_variant_id"], large);
  EXPECT_EQ(item["product_variant_name"], "Large");
  EXPECT_EQ(item["quantity"], 3);
  EXPECT_EQ(item["unit_price"], 12.5);
  EXPECT_EQ(item["total_price"], 37.5);
  EXPECT_EQ(item["modifiers"], modifiers);
  EXPECT_EQ(item["notes"], "no sugar");
  EXPECT_EQ(item["metadata"], (ordered_json{{"seat", 2}}));
  EXPECT_EQ(item["status"], "pending");

  // What the wire leaves out is stored: the caller as user, the costs (a
  // variant cost of 0 keeps the product's), the statuses.
  EXPECT_EQ(StoredColumn(id, "user_id"), UserID(admin_));
  EXPECT_EQ(StoredColumn(id, "organization_id"), admin_.tenant.organization_id.ToString());
  EXPECT_EQ(StoredColumn(id,
                         "concat_ws('|', subtotal, tax_amount, discount_amount, "
                         "total_amount, total_cost, payment_status, status, is_void, "
                         "is_refund, customer_id IS NULL, metadata)"),
            R"(37.50|3.75|0.00|41.25|9.00|pending|pending|f|f|t|{"customer_name": "Ana"})");
  EXPECT_EQ(StoredLines(id), std::vector<std::string>{"12.50|37.50|3.00|9.00"});

  EXPECT_EQ(Got(id), Success(order));
}

TEST_F(OrdersTest, VariantsPriceAndCostTheLine) {
  const std::string product = Priced(10, 3);
  struct Case {
    std::string name;
    std::optional<double> modifier;  // no variant when absent
    double variant_cost;
    std::int64_t quantity;
    double unit_price;
    double total_price;
    std::string stored_line;  // unit_price|total_price|unit_cost|total_cost
  };
  const Case cases[] = {
      {"no variant", std::nullopt, 0, 2, 10, 20, "10.00|20.00|3.00|6.00"},
      {"modifier up, cost 0 keeps the product's", 2.5, 0, 3, 12.5, 37.5, "12.50|37.50|3.00|9.00"},
      {"modifier down, cost replaces", -2.5, 4, 2, 7.5, 15, "7.50|15.00|4.00|8.00"},
      {"no modifier, small cost replaces", 0, 0.01, 5, 10, 50, "10.00|50.00|0.01|0.05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ordered_json fields = ordered_json::object();
    if (c.modifier.has_value()) {
      fields["product_variant_id"] =
          NewVariant(admin_, product, "Variant " + c.name, *c.modifier, c.variant_cost);
    }
    const ordered_json order = Created(
        admin_, OrderBody(outlet_, ordered_json::array({Line(product, c.quantity, fields)})));
    ASSERT_EQ(order["order_items"].size(), 1u);
    EXPECT_EQ(order["order_items"][0]["unit_price"], c.unit_price);
    EXPECT_EQ(order["order_items"][0]["total_price"], c.total_price);
    EXPECT_EQ(order["subtotal"], c.total_price);
    EXPECT_EQ(StoredLines(order["id"]), std::vector<std::string>{c.stored_line});
    const std::string line_cost = c.stored_line.substr(c.stored_line.rfind('|') + 1);
    EXPECT_EQ(StoredColumn(order["id"], "total_cost"), line_cost);
  }
}

TEST_F(OrdersTest, TotalsAreExactCentsRoundedOnce) {
  struct Case {
    std::string name;
    double tax_rate;
    std::vector<std::pair<double, std::int64_t>> lines;  // price, quantity
    double subtotal;
    double tax_amount;
    double total_amount;
    std::string stored;  // subtotal|tax_amount|total_amount
  };
  const Case cases[] = {
      {"0.1 + 0.2", 0.1, {{0.1, 1}, {0.2, 1}}, 0.3, 0.03, 0.33, "0.30|0.03|0.33"},
      {"three times 0.1", 0, {{0.1, 3}}, 0.3, 0, 0.3, "0.30|0.00|0.30"},
      {"half a cent rounds away from zero", 0.0825, {{2, 1}}, 2, 0.17, 2.17, "2.00|0.17|2.17"},
      {"8.25 percent", 0.0825, {{12.34, 1}}, 12.34, 1.02, 13.36, "12.34|1.02|13.36"},
      {"8.25 percent of three", 0.0825, {{19.99, 3}}, 59.97, 4.95, 64.92, "59.97|4.95|64.92"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTaxRate(admin_, outlet_, c.tax_rate);
    ordered_json lines = ordered_json::array();
    for (const auto& [price, quantity] : c.lines) lines.push_back(Line(Priced(price), quantity));
    const ordered_json order = Created(admin_, OrderBody(outlet_, lines));
    const ordered_json expected = {
        {"subtotal", c.subtotal}, {"tax_amount", c.tax_amount}, {"total_amount", c.total_amount}};
    EXPECT_EQ(Amounts(order), expected);
    EXPECT_EQ(Amounts(Got(order["id"])["data"]), expected);
    EXPECT_EQ(StoredColumn(order["id"], "concat_ws('|', subtotal, tax_amount, total_amount)"),
              c.stored);
  }
}

TEST_F(OrdersTest, LinesComeBackInTheOrderTheyWereSent) {
  std::vector<std::string> products;
  ordered_json lines = ordered_json::array();
  for (int i = 1; i <= 5; ++i) {
    products.push_back(Priced(i));
    lines.push_back(Line(products.back(), 1));
  }
  const ordered_json order = Created(admin_, OrderBody(outlet_, lines));
  EXPECT_EQ(ProductsOf(order), products);
  EXPECT_EQ(Got(order["id"]), Success(order));

  // Added lines follow, again in the order sent.
  const std::vector<std::string> more = {Priced(7), Priced(6), products[0]};
  ordered_json added_lines = ordered_json::array();
  for (const std::string& product : more) added_lines.push_back(Line(product, 2));
  const ordered_json added = Added(order["id"], {{"order_items", added_lines}});
  std::vector<std::string> all = products;
  all.insert(all.end(), more.begin(), more.end());
  EXPECT_EQ(ProductsOf(added["updated_order"]), all);
  EXPECT_EQ(ProductsOf({{"order_items", added["added_items"]}}), more);
  EXPECT_EQ(Got(order["id"]), Success(added["updated_order"]));
}

TEST_F(OrdersTest, TheWireOrderKeepsTheServersFieldsToItself) {
  const std::string product = Priced(4.5, 1);
  const std::string customer = NewCustomer(admin_);
  // No customer name, notes, table, modifiers or metadata.
  const ordered_json order =
      Created(admin_, OrderBody(outlet_, ordered_json::array({Line(product, 2)}),
                                {{"customer_id", customer}, {"order_type", "takeout"}}));
  const std::string id = order["id"];
  EXPECT_EQ(StoredColumn(id, "customer_id"), customer);
  EXPECT_EQ(StoredColumn(id, "metadata"), "{}");
  const ordered_json got = Got(id);
  EXPECT_EQ(got, Success(order));
  for (const ordered_json& answered : {order, got["data"]}) {
    EXPECT_EQ(Keys(answered),
              (std::vector<std::string>{"id", "order_number", "outlet_id", "user_id",
                                        "table_number", "order_type", "status", "subtotal",
                                        "tax_amount", "discount_amount", "total_amount", "notes",
                                        "created_at", "updated_at", "order_items"}));
    EXPECT_EQ(answered["table_number"], nullptr);
    EXPECT_EQ(answered["order_type"], "takeout");
    EXPECT_EQ(answered["notes"], nullptr);
    ASSERT_EQ(answered["order_items"].size(), 1u);
    const ordered_json& item = answered["order_items"][0];
    EXPECT_EQ(Keys(item),
              (std::vector<std::string>{
                  "id", "order_id", "product_id", "product_name", "product_variant_id", "quantity",
                  "unit_price", "total_price", "modifiers", "status", "created_at", "updated_at"}));
    EXPECT_EQ(item["product_variant_id"], nullptr);
    EXPECT_EQ(item["modifiers"], ordered_json::array());
  }
}

TEST_F(OrdersTest, RefusedCreationsStoreNothing) {
  SetTaxRate(admin_, outlet_, 0.1);
  const std::string product = Priced(10, 2);
  const std::string other_product = Priced(5);
  const std::string others_variant = NewVariant(admin_, other_product, "Small", 0, 0);
  const std::string dear = Priced(99999999.99);
  const std::string half_dear = Priced(60000000);
  const std::string unknown = util::Uuid::NewV4().ToString();
  const auto body = [&](ordered_json lines, ordered_json fields = ordered_json::object()) {
    return OrderBody(outlet_, std::move(lines), std::move(fields)).dump();
  };
  const auto lines = [](std::vector<ordered_json> each) { return ordered_json(std::move(each)); };
  const ordered_json fine = Line(product, 1);
  const std::string invalid = "validation error: ";
  const std::string failed = "failed to create order: ";
  const std::string long_notes(501, 'n');
  const ordered_json fat = {{"blob", std::string(kMaxJsonBytes, 'x')}};
  const auto TooLong = [](const std::string& field) {
    return RuleBroken("CreateOrderRequest", field, "max");
  };
  struct Case {
    std::string name;
    std::string body;
    std::string code;
    std::string cause;
  };
  const Case cases[] = {
      // The checks of the request, first failure first; lines numbered from 1.
      {"null body", "null", "internal_error", invalid + "outlet ID is required"},
      {"no outlet", ordered_json{{"order_items", lines({fine})}}.dump(), "internal_error",
       invalid + "outlet ID is required"},
      {"zero outlet", body(lines({fine}), {{"outlet_id", kZeroID}}), "internal_error",
       invalid + "outlet ID is required"},
      {"no outlet, no lines", R"({"order_type": "dine_in"})", "internal_error",
       invalid + "outlet ID is required"},
      {"no lines", ordered_json{{"outlet_id", outlet_}}.dump(), "internal_error",
       invalid + "order must have at least one item"},
      {"empty lines", body(ordered_json::array()), "internal_error",
       invalid + "order must have at least one item"},
      {"line without product", body(lines({ordered_json{{"quantity", 1}}})), "internal_error",
       invalid + "product ID is required for item 1"},
      {"line with zero product and quantity", body(lines({Line(kZeroID, 0)})), "internal_error",
       invalid + "product ID is required for item 1"},
      {"line without quantity", body(lines({ordered_json{{"product_id", product}}})),
       "internal_error", invalid + "quantity must be greater than zero for item 1"},
      {"second line of quantity 0", body(lines({fine, Line(product, 0)})), "internal_error",
       invalid + "quantity must be greater than zero for item 2"},
      {"second line of quantity -1", body(lines({fine, Line(product, -1)})), "internal_error",
       invalid + "quantity must be greater than zero for item 2"},
      {"negative unit price", body(lines({Line(product, 1, {{"unit_price", -1}})})),
       "internal_error", invalid + "unit price cannot be negative for item 1"},
      {"the first broken line wins",
       body(lines({fine, Line(product, 1, {{"unit_price", -0.01}}), Line(kZeroID, 1)})),
       "internal_error", invalid + "unit price cannot be negative for item 2"},
      // Then the rows, in the order outlet, lines in request order, customer.
      {"unknown outlet", body(lines({Line(unknown, 1)}), {{"outlet_id", unknown}}),
       "internal_error", failed + "outlet not found: record not found"},
      {"unknown product", body(lines({fine, Line(unknown, 1)})), "internal_error",
       failed + "product not found: record not found"},
      {"unknown variant before an unknown product",
       body(lines({Line(product, 1, {{"product_variant_id", unknown}}), Line(unknown, 1)})),
       "internal_error", failed + "product variant not found: record not found"},
      {"variant of another product",
       body(lines({Line(product, 1, {{"product_variant_id", others_variant}})})), "internal_error",
       failed + "product variant does not belong to the specified product"},
      {"unknown customer", body(lines({fine}), {{"customer_id", unknown}}), "internal_error",
       failed + "customer not found or does not belong to the organization: record not found"},
      {"unknown product before an unknown customer",
       body(lines({Line(unknown, 1)}), {{"customer_id", unknown}}), "internal_error",
       failed + "product not found: record not found"},
      // Amounts a numeric(10,2) column cannot hold.
      {"line beyond the column", body(lines({Line(dear, 2)})), "internal_error",
       failed + "order amounts beyond 99999999.99 cannot be stored"},
      {"quantity overflowing the line",
       body(lines({Line(product, std::numeric_limits<std::int64_t>::max())})), "internal_error",
       failed + "order amounts beyond 99999999.99 cannot be stored"},
      {"subtotal beyond the column", body(lines({Line(half_dear, 1), Line(half_dear, 1)})),
       "internal_error", failed + "order amounts beyond 99999999.99 cannot be stored"},
      {"total beyond the column with the tax", body(lines({Line(dear, 1)})), "internal_error",
       failed + "order amounts beyond 99999999.99 cannot be stored"},
      // Texts past their columns, lines past the cap and JSON past its bound,
      // each broken rule on a line of its own, after the checks above.
      {"table number too long", body(lines({fine}), {{"table_number", std::string(21, '7')}}),
       "validation_failed", TooLong("table_number")},
      {"order type too long", body(lines({fine}), {{"order_type", std::string(51, 'd')}}),
       "validation_failed", TooLong("order_type")},
      {"customer name too long", body(lines({fine}), {{"customer_name", std::string(256, 'a')}}),
       "validation_failed", TooLong("customer_name")},
      {"line notes too long", body(lines({fine, Line(product, 1, {{"notes", long_notes}})})),
       "validation_failed", TooLong("order_items[1].notes")},
      {"line metadata too large", body(lines({Line(product, 1, {{"metadata", fat}})})),
       "validation_failed", TooLong("order_items[0].metadata")},
      {"line modifiers too large",
       body(lines({Line(product, 1, {{"modifiers", ordered_json::array({fat})}})})),
       "validation_failed", TooLong("order_items[0].modifiers")},
      {"too many lines", body(ordered_json(std::vector<ordered_json>(501, fine))),
       "validation_failed", TooLong("order_items")},
      {"every broken rule",
       body(lines({Line(product, 1, {{"notes", long_notes}})}),
            {{"table_number", std::string(21, '7')}, {"order_type", std::string(51, 'd')}}),
       "validation_failed",
       TooLong("table_number") + "\n" + TooLong("order_type") + "\n" +
           TooLong("order_items[0].notes")},
      {"the checks before the rules",
       body(lines({Line(product, 0)}), {{"order_type", std::string(51, 'd')}}), "internal_error",
       invalid + "quantity must be greater than zero for item 1"},
      // Bodies that do not decode into the request.
      {"array body", "[]", "invalid_request",
       "json: cannot unmarshal array into CreateOrderRequest"},
      {"broken JSON", "{", "invalid_request",
       "parse error at line 1, column 2: syntax error while parsing object key - unexpected end "
       "of input; expected string literal"},
      {"numeric outlet", R"({"outlet_id": 5})", "invalid_request",
       "json: cannot unmarshal number into field CreateOrderRequest.outlet_id of type uuid"},
      {"outlet not a UUID", R"({"outlet_id": "nope"})", "invalid_request",
       "json: invalid UUID in field CreateOrderRequest.outlet_id"},
      {"customer not a UUID", body(lines({fine}), {{"customer_id", "nope"}}), "invalid_request",
       "json: invalid UUID in field CreateOrderRequest.customer_id"},
      {"lines not an array", R"({"order_items": {}})", "invalid_request",
       "json: cannot unmarshal object into field CreateOrderRequest.order_items of type array"},
      {"line not an object", R"({"order_items": [5]})", "invalid_request",
       "json: cannot unmarshal number into field CreateOrderRequest.order_items of type object"},
      {"quantity as text", body(lines({Line(product, 1, {{"quantity", "2"}})})), "invalid_request",
       "json: cannot unmarshal string into field CreateOrderRequest.order_items.quantity of type "
       "int64"},
      {"fractional quantity", body(lines({Line(product, 1, {{"quantity", 1.5}})})),
       "invalid_request",
       "json: cannot unmarshal number 1.5 into field CreateOrderRequest.order_items.quantity of "
       "type int64"},
      {"modifiers not an array", body(lines({Line(product, 1, {{"modifiers", {{"a", 1}}}})})),
       "invalid_request",
       "json: cannot unmarshal object into field CreateOrderRequest.order_items.modifiers of type "
       "array"},
      {"numeric customer name", body(lines({fine}), {{"customer_name", 7}}), "invalid_request",
       "json: cannot unmarshal number into field CreateOrderRequest.customer_name of type string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.body);
    const HttpAnswer answer = Call("POST", "/orders", c.body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), OrderError(c.code, "CreateOrder", c.cause));
    EXPECT_EQ(OrdersOf(admin_.tenant.organization_id), 0);
    EXPECT_EQ(ItemsOfOrganization(admin_.tenant.organization_id), 0);
  }
  // A unit price of 0 is no negative one.
  EXPECT_EQ(Created(admin_,
                    OrderBody(outlet_, lines({Line(product, 1, {{"unit_price", 0}})})))["subtotal"],
            10.0);
}

TEST_F(OrdersTest, NumbersRunPerOrganizationOutletAndMonth) {
  const std::string product = Priced(3);
  const std::string second_outlet = NewOutlet(admin_);
  const Caller other = SignIn("admin");
  const std::string other_product = NewProduct(other)["id"];
  const auto at = [](const Caller& caller, const std::string& outlet, const std::string& product) {
    return Created(caller, OrderBody(outlet, ordered_json::array({Line(product, 1)})));
  };

  EXPECT_EQ(at(admin_, outlet_, product)["order_number"], Number(1));
  EXPECT_EQ(at(admin_, outlet_, product)["order_number"], Number(2));
  // Each outlet and each organization counts from 1.
  EXPECT_EQ(at(admin_, second_outlet, product)["order_number"], Number(1));
  EXPECT_EQ(at(other, other.tenant.outlet_id.ToString(), other_product)["order_number"], Number(1));
  EXPECT_EQ(at(admin_, outlet_, product)["order_number"], Number(3));
  EXPECT_EQ(at(admin_, second_outlet, product)["order_number"], Number(2));
}

TEST_F(OrdersTest, ACreationRefusedAfterTheDrawLeavesAGap) {
  const std::string product = Priced(3);
  const std::string other_product = Priced(4);
  const std::string others_variant = NewVariant(admin_, other_product, "Other", 0, 0);
  const auto create = [&](const ordered_json& line) {
    return Call("POST", "/orders", OrderBody(outlet_, ordered_json::array({line})).dump());
  };
  EXPECT_EQ(NewOrder(admin_, product)["order_number"], Number(1));
  // Drawn, then refused: numbers 2 and 3 are used up.
  EXPECT_EQ(create(Line(util::Uuid::NewV4().ToString(), 1)).status, 500);
  EXPECT_EQ(create(Line(product, 1, {{"product_variant_id", others_variant}})).status, 500);
  // Refused by the request checks, before any number is drawn.
  EXPECT_EQ(create(Line(product, 0)).status, 500);
  EXPECT_EQ(NewOrder(admin_, product)["order_number"], Number(4));
  EXPECT_EQ(OrdersOf(admin_.tenant.organization_id), 2);
}

TEST_F(OrdersTest, TheMillionthOrderOfAMonthHasSevenDigits) {
  const std::string product = Priced(3);
  const std::string outlet = NewOutlet(admin_);
  const std::string month = MonthPrefix();
  const util::Status seeded = db::ExecOnly(
      *db_,
      "INSERT INTO order_sequences (organization_id, outlet_id, year, month, sequence_number) "
      "VALUES ($1, $2, $3, $4, 999999)",
      {db::P(admin_.tenant.organization_id), db::P(outlet), db::P(std::stoi(month.substr(4, 4))),
       db::P(std::stoi(month.substr(8, 2)))});
  ASSERT_TRUE(seeded.ok()) << seeded.error().message;
  const ordered_json body = OrderBody(outlet, ordered_json::array({Line(product, 1)}));
  EXPECT_EQ(Created(admin_, body)["order_number"], month + "1000000");
  EXPECT_EQ(Created(admin_, body)["order_number"], month + "1000001");
}

TEST_F(OrdersTest, SimultaneousCreationsAtOneOutletGetConsecutiveNumbers) {
  constexpr int kCreations = 20;
  const std::string product = Priced(2.5);
  const std::string outlet = NewOutlet(admin_);
  const std::string body = OrderBody(outlet, ordered_json::array({Line(product, 1)})).dump();
  const std::vector<HttpAnswer> answers =
      testsupport::SendAtOnce(kCreations, [&](int) { return Call("POST", "/orders", body); });
  std::vector<std::string> numbers;
  for (const HttpAnswer& answer : answers) {
    ASSERT_EQ(answer.status, 200) << answer.body;
    numbers.push_back(answer.Json()["data"]["order_number"]);
  }
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::string> expected;
  for (int n = 1; n <= kCreations; ++n) expected.push_back(Number(n));
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(OrdersOf(admin_.tenant.organization_id), kCreations);
  EXPECT_EQ(ItemsOfOrganization(admin_.tenant.organization_id), kCreations);
}

TEST_F(OrdersTest, AddItemsRaisesTheTotalsAndMergesTheMetadata) {
  SetTaxRate(admin_, outlet_, 0.1);
  const ordered_json first = NewProduct(admin_, {{"price", 20}, {"cost", 5}});
  const ordered_json second = NewProduct(admin_, {{"price", 5}, {"cost", 2}});
  const std::string second_id = second["id"];
  const std::string small = NewVariant(admin_, second_id, "Small", -1, 1.5);
  const ordered_json order = Created(
      admin_,
      OrderBody(outlet_, ordered_json::array({Line(first["id"], 1)}), {{"customer_name", "Ana"}}));
  const std::string id = order["id"];
  // Discounts are set by the update endpoint; the discount stays on adding.
  SetOrder(id, "discount_amount = 3.00, total_amount = 19.00");

  ordered_json added = Added(id, {{"order_items", ordered_json::array({Line(second_id, 1)})},
                                  {"notes", "not kept"},
                                  {"metadata", {{"table", "7"}}}});
  EXPECT_EQ(Keys(added),
            (std::vector<std::string>{"order_id", "order_number", "added_items", "updated_order"}));
  EXPECT_EQ(added["order_id"], id);
  EXPECT_EQ(added["order_number"], order["order_number"]);
  ordered_json updated = added["updated_order"];
  EXPECT_EQ(updated["subtotal"], 25.0);
  EXPECT_EQ(updated["tax_amount"], 2.5);
  EXPECT_EQ(updated["discount_amount"], 3.0);
  EXPECT_EQ(updated["total_amount"], 24.5);
  EXPECT_EQ(updated["notes"], nullptr);
  EXPECT_EQ(Unordered(updated["metadata"]), Unordered({{"customer_name", "Ana"}, {"table", "7"}}));
  EXPECT_EQ(StoredColumn(id,
                         "concat_ws('|', subtotal, tax_amount, discount_amount, "
                         "total_amount, total_cost)"),
            "25.00|2.50|3.00|24.50|7.00");
  // The added line is answered as inserted, without the names; the order
  // answers the same line with them.
  ASSERT_EQ(added["added_items"].size(), 1u);
  const ordered_json& line = added["added_items"][0];
  EXPECT_EQ(line["product_name"], "");
  EXPECT_EQ(line["order_id"], id);
  EXPECT_EQ(line["unit_price"], 5.0);
  EXPECT_EQ(line["total_price"], 5.0);
  ASSERT_EQ(updated["order_items"].size(), 2u);
  EXPECT_EQ(updated["order_items"][0], order["order_items"][0]);
  ordered_json named = line;
  named["product_name"] = second["name"];
  EXPECT_EQ(updated["order_items"][1], named);
  EXPECT_EQ(Got(id), Success(updated));

  // A variant line, at today's tax rate for the whole order; a key of the
  // same name is replaced.
  SetTaxRate(admin_, outlet_, 0.2);
  added = Added(id, {{"order_items",
                      ordered_json::array({Line(second_id, 2, {{"product_variant_id", small}})})},
                     {"metadata", {{"customer_name", "Budi"}}}});
  ASSERT_EQ(added["added_items"].size(), 1u);
  const ordered_json& variant_line = added["added_items"][0];
  EXPECT_EQ(variant_line["product_name"], "");
  EXPECT_EQ(variant_line["product_variant_id"], small);
  EXPECT_FALSE(variant_line.contains("product_variant_name"));
  EXPECT_EQ(variant_line["unit_price"], 4.0);
  EXPECT_EQ(variant_line["total_price"], 8.0);
  updated = added["updated_order"];
  EXPECT_EQ(updated["subtotal"], 33.0);
  EXPECT_EQ(updated["tax_amount"], 6.6);
  EXPECT_EQ(updated["total_amount"], 36.6);
  EXPECT_EQ(Unordered(updated["metadata"]), Unordered({{"customer_name", "Budi"}, {"table", "7"}}));
  ASSERT_EQ(updated["order_items"].size(), 3u);
  named = variant_line;
  named["product_name"] = second["name"];
  named["product_variant_name"] = "Small";
  EXPECT_EQ(Unordered(updated["order_items"][2]), Unordered(named));
  EXPECT_EQ(StoredColumn(id, "total_cost"), "10.00");

  // Without metadata the order's stays.
  added = Added(id, {{"order_items", ordered_json::array({Line(first["id"], 1)})}});
  EXPECT_EQ(Unordered(added["updated_order"]["metadata"]),
            Unordered({{"customer_name", "Budi"}, {"table", "7"}}));
  EXPECT_EQ(added["updated_order"]["subtotal"], 53.0);
  EXPECT_EQ(ItemsOf(id), 4);
  EXPECT_EQ(Got(id), Success(added["updated_order"]));
}

TEST_F(OrdersTest, AddItemsToAnOrderWithoutMetadataStartsIt) {
  const std::string product = Priced(1.25);
  const std::string id = NewOrder(admin_, product)["id"];
  const ordered_json added = Added(id, {{"order_items", ordered_json::array({Line(product, 2)})},
                                        {"metadata", {{"source", "kiosk"}}}});
  EXPECT_EQ(added["updated_order"]["metadata"], (ordered_json{{"source", "kiosk"}}));
  EXPECT_EQ(added["updated_order"]["subtotal"], 3.75);
  EXPECT_EQ(StoredColumn(id, "metadata"), R"({"source": "kiosk"})");
}

TEST_F(OrdersTest, RefusedAddItemsChangeNothing) {
  const std::string product = Priced(10, 1);
  const std::string other_product = Priced(3);
  const std::string others_variant = NewVariant(admin_, other_product, "Other", 0, 0);
  const std::string dear = Priced(99999999.99);
  const std::string unknown = util::Uuid::NewV4().ToString();
  const auto lines = [](std::vector<ordered_json> each) {
    return ordered_json{{"order_items", std::move(each)}}.dump();
  };
  const ordered_json fine = Line(product, 1);
  const std::string invalid = "validation error: ";
  const std::string failed = "failed to add items to order: ";
  const ordered_json fat = {{"blob", std::string(kMaxJsonBytes, 'x')}};
  const auto TooLong = [](const std::string& field) {
    return RuleBroken("AddToOrderRequest", field, "max");
  };
  struct Case {
    std::string name;
    std::string state;                // assignments to the order's row first, if any
    std::optional<std::string> path;  // the order's own add-items path when absent
    std::string body;
    std::string code;
    std::string cause;
  };
  const Case cases[] = {
      {"voided", "is_void = true, status = 'cancelled'", std::nullopt, lines({fine}),
       "internal_error", failed + "cannot modify voided order"},
      {"fully paid", "payment_status = 'completed', status = 'completed'", std::nullopt,
       lines({fine}), "internal_error", failed + "cannot modify fully paid order"},
      {"voided before fully paid", "is_void = true, payment_status = 'completed'", std::nullopt,
       lines({fine}), "internal_error", failed + "cannot modify voided order"},
      {"voided before an unknown product", "is_void = true", std::nullopt,
       lines({Line(unknown, 1)}), "internal_error", failed + "cannot modify voided order"},
      {"short id", "", "/orders/abc/add-items", lines({fine}), "invalid_id",
       "invalid UUID length: 3"},
      {"id before body", "", "/orders/abc/add-items", "[", "invalid_id", "invalid UUID length: 3"},
      {"malformed id", "", "/orders/zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz/add-items", lines({fine}),
       "invalid_id", "invalid UUID format"},
      {"zero id", "", AddItemsTo(kZeroID), lines({fine}), "internal_error", "invalid order ID"},
      {"zero id before the checks", "", AddItemsTo(kZeroID), "{}", "internal_error",
       "invalid order ID"},
      {"unknown order", "", AddItemsTo(unknown), lines({fine}), "internal_error",
       failed + "order not found: record not found"},
      {"checks before the order", "", AddItemsTo(unknown), "{}", "internal_error",
       invalid + "must add at least one item"},
      {"no lines", "", std::nullopt, R"({"metadata": {"a": 1}})", "internal_error",
       invalid + "must add at least one item"},
      {"empty lines", "", std::nullopt, lines({}), "internal_error",
       invalid + "must add at least one item"},
      {"line without product", "", std::nullopt, lines({ordered_json{{"quantity", 1}}}),
       "internal_error", invalid + "product ID is required for item 1"},
      {"second line of quantity 0", "", std::nullopt, lines({fine, Line(product, 0)}),
       "internal_error", invalid + "quantity must be greater than zero for item 2"},
      {"negative unit price", "", std::nullopt, lines({Line(product, 1, {{"unit_price", -1}})}),
       "internal_error", invalid + "unit price cannot be negative for item 1"},
      {"unknown product", "", std::nullopt, lines({fine, Line(unknown, 1)}), "internal_error",
       failed + "product not found: record not found"},
      {"unknown variant", "", std::nullopt,
       lines({Line(product, 1, {{"product_variant_id", unknown}})}), "internal_error",
       failed + "product variant not found: record not found"},
      {"variant of another product", "", std::nullopt,
       lines({Line(product, 1, {{"product_variant_id", others_variant}})}), "internal_error",
       failed + "product variant does not belong to the specified product"},
      {"subtotal beyond the column", "", std::nullopt, lines({Line(dear, 1)}), "internal_error",
       failed + "order amounts beyond 99999999.99 cannot be stored"},
      {"line notes too long", "", std::nullopt,
       lines({Line(product, 1, {{"notes", std::string(501, 'n')}})}), "validation_failed",
       TooLong("order_items[0].notes")},
      {"metadata too large", "", std::nullopt,
       ordered_json{{"order_items", {fine}}, {"metadata", fat}}.dump(), "validation_failed",
       TooLong("metadata")},
      {"too many lines at once", "", std::nullopt, lines(std::vector<ordered_json>(501, fine)),
       "validation_failed", TooLong("order_items")},
      // Merged key by key, the order's metadata stays within one request's bound.
      {"merged metadata too large", "metadata = jsonb_build_object('kept', repeat('k', 10000))",
       std::nullopt,
       ordered_json{{"order_items", {fine}}, {"metadata", {{"more", std::string(10000, 'm')}}}}
           .dump(),
       "internal_error", failed + "order metadata must be at most 16384 bytes of JSON"},
      // The cap counts the lines the order has: it has 1.
      {"past the cap with the order's lines", "", std::nullopt,
       lines(std::vector<ordered_json>(500, fine)), "internal_error",
       failed + "an order has at most 500 lines"},
      {"array body", "", std::nullopt, "[]", "invalid_request",
       "json: cannot unmarshal array into AddToOrderRequest"},
      {"metadata not an object", "", std::nullopt, R"({"metadata": []})", "invalid_request",
       "json: cannot unmarshal array into field AddToOrderRequest.metadata of type object"},
      {"quantity as text", "", std::nullopt, R"({"order_items": [{"quantity": "1"}]})",
       "invalid_request",
       "json: cannot unmarshal string into field AddToOrderRequest.order_items.quantity of type "
       "int64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.body);
    const std::string id = NewOrder(admin_, product)["id"];
    if (!c.state.empty()) SetOrder(id, c.state);
    const std::string stored = StoredOrder(id);
    const HttpAnswer answer = Call("POST", c.path.value_or(AddItemsTo(id)), c.body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), OrderError(c.code, "AddToOrder", c.cause));
    EXPECT_EQ(StoredOrder(id), stored);
    EXPECT_EQ(ItemsOf(id), 1);
  }

  // Any other state is open: a partly paid order, any status; both stay as they are.
  const std::pair<std::string, std::string> open_states[] = {
      {"payment_status = 'partial-refunded'", "pending|partial-refunded"},
      {"status = 'completed'", "completed|pending"},
      {"status = 'cancelled'", "cancelled|pending"},
  };
  for (const auto& [state, statuses] : open_states) {
    SCOPED_TRACE(state);
    const std::string id = NewOrder(admin_, product)["id"];
    SetOrder(id, state);
    EXPECT_EQ(
        Added(id, {{"order_items", ordered_json::array({fine})}})["updated_order"]["subtotal"],
        20.0);
    EXPECT_EQ(ItemsOf(id), 2);
    EXPECT_EQ(StoredColumn(id, "concat_ws('|', status, payment_status)"), statuses);
  }
}

TEST_F(OrdersTest, SimultaneousAddItemsOnOneOrderAllLand) {
  constexpr int kRequests = 10;
  SetTaxRate(admin_, outlet_, 0.1);
  const std::string base = Priced(10, 4);
  const std::string extra = Priced(1, 0.5);
  const std::string id = NewOrder(admin_, base)["id"];
  // Request i adds i + 1 units: 55 units of 1.00 in all.
  const std::vector<HttpAnswer> answers = testsupport::SendAtOnce(kRequests, [&](int i) {
    return Call("POST", AddItemsTo(id),
                ordered_json{{"order_items", ordered_json::array({Line(extra, i + 1)})}}.dump());
  });
  for (const HttpAnswer& answer : answers) EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(ItemsOf(id), kRequests + 1);
  EXPECT_EQ(StoredColumn(id, "concat_ws('|', subtotal, tax_amount, total_amount, total_cost)"),
            "65.00|6.50|71.50|31.50");
  const ordered_json got = Got(id)["data"];
  EXPECT_EQ(got["subtotal"], 65.0);
  EXPECT_EQ(got["order_items"].size(), static_cast<std::size_t>(kRequests + 1));
}

TEST_F(OrdersTest, TextsAtTheirColumnsAndLinesAtTheCapAreKept) {
  const std::string product = Priced(1);
  // Lengths count characters: two bytes each here.
  const std::string notes = Repeat("é", 500);
  std::vector<ordered_json> lines(499, Line(product, 1));
  lines.front()["notes"] = notes;
  const ordered_json body = OrderBody(outlet_, ordered_json(lines),
                                      {{"table_number", Repeat("7", 20)},
                                       {"order_type", Repeat("ü", 50)},
                                       {"customer_name", Repeat("ñ", 255)}});
  const ordered_json order = Created(admin_, body);
  const std::string id = order["id"];
  EXPECT_EQ(order["order_items"].size(), 499u);
  EXPECT_EQ(order["order_items"][0]["notes"], notes);
  EXPECT_EQ(order["metadata"]["customer_name"], Repeat("ñ", 255));
  // One more line reaches the cap; then nothing more fits.
  const std::string one_line = ordered_json{{"order_items", {Line(product, 1)}}}.dump();
  EXPECT_EQ(Call("POST", AddItemsTo(id), one_line).status, 200);
  const HttpAnswer refused = Call("POST", AddItemsTo(id), one_line);
  EXPECT_EQ(refused.status, 500);
  EXPECT_EQ(refused.Json(), OrderError("internal_error", "AddToOrder",
                                       "failed to add items to order: an order has at most 500 "
                                       "lines"));
  EXPECT_EQ(ItemsOf(id), 500);
}

TEST_F(OrdersTest, TheLinesOfAnOrderHoldABoundedAmountOfText) {
  const std::string product = Priced(1);
  // 16,000 bytes of metadata a line, each within its own bound: 16 lines fit
  // in 256 KiB, 17 do not.
  const ordered_json fat = Line(product, 1, {{"metadata", {{"m", std::string(16000, 'm')}}}});
  const auto lines = [&](int n) { return ordered_json(std::vector<ordered_json>(n, fat)); };
  const std::string refusal =
      "the lines of an order hold at most 262144 bytes of notes, modifiers and metadata";

  const HttpAnswer refused = Call("POST", "/orders", OrderBody(outlet_, lines(17)).dump());
  EXPECT_EQ(refused.status, 500);
  EXPECT_EQ(refused.Json(),
            OrderError("internal_error", "CreateOrder", "failed to create order: " + refusal));
  EXPECT_EQ(OrdersOf(admin_.tenant.organization_id), 0);
  // Refused before the draw: the next order is still the first.
  const ordered_json order = Created(admin_, OrderBody(outlet_, lines(15)));
  EXPECT_EQ(order["order_number"], Number(1));

  // Add-items counts what the order's lines already hold.
  const std::string id = order["id"];
  const std::string two = ordered_json{{"order_items", lines(2)}}.dump();
  const HttpAnswer too_much = Call("POST", AddItemsTo(id), two);
  EXPECT_EQ(too_much.status, 500);
  EXPECT_EQ(too_much.Json(),
            OrderError("internal_error", "AddToOrder", "failed to add items to order: " + refusal));
  EXPECT_EQ(Call("POST", AddItemsTo(id), ordered_json{{"order_items", lines(1)}}.dump()).status,
            200);
  EXPECT_EQ(ItemsOf(id), 16);
}

TEST_F(OrdersTest, SimultaneousAddItemsAtTheCapCannotBothPass) {
  const std::string product = Priced(1);
  const std::string id = Created(
      admin_,
      OrderBody(outlet_, ordered_json(std::vector<ordered_json>(498, Line(product, 1)))))["id"];
  // Each adds 2 lines to 498: one reaches 500, the other would pass it.
  const std::string two_lines =
      ordered_json{{"order_items", {Line(product, 1), Line(product, 1)}}}.dump();
  const std::vector<HttpAnswer> answers =
      testsupport::SendAtOnce(2, [&](int) { return Call("POST", AddItemsTo(id), two_lines); });
  std::vector<long> statuses = {answers[0].status, answers[1].status};
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<long>{200, 500}));
  EXPECT_EQ(ItemsOf(id), 500);
  EXPECT_EQ(StoredColumn(id, "subtotal"), "500.00");
}

TEST_F(OrdersTest, AnotherOrganizationsIdsAnswerLikeUnknownOnes) {
  const Caller other = SignIn("admin");
  const std::string foreign_outlet = other.tenant.outlet_id.ToString();
  const std::string foreign_product = NewProduct(other)["id"];
  const std::string foreign_variant = NewVariant(other, foreign_product, "Theirs", 1, 0);
  const std::string foreign_customer = NewCustomer(other);
  const std::string foreign_order = NewOrder(other, foreign_product)["id"];
  const std::string foreign_stored = StoredOrder(foreign_order);
  const std::string product = NewProduct(admin_)["id"];
  const std::string own_order = NewOrder(admin_, product)["id"];
  const std::string own_stored = StoredOrder(own_order);
  const std::string unknown = util::Uuid::NewV4().ToString();

  const auto create = [&](const std::string& outlet, const ordered_json& line,
                          ordered_json fields = ordered_json::object()) {
    return OrderBody(outlet, ordered_json::array({line}), std::move(fields)).dump();
  };
  const auto add = [](const ordered_json& line) {
    return ordered_json{{"order_items", ordered_json::array({line})}}.dump();
  };
  const auto with_variant = [&](const std::string& variant) {
    return Line(product, 1, {{"product_variant_id", variant}});
  };
  struct Case {
    std::string name;
    std::string foreign_path;
    std::string unknown_path;
    std::string foreign_body;
    std::string unknown_body;
    ordered_json answer;
  };
  const std::string created = "failed to create order: ";
  const std::string added = "failed to add items to order: ";
  const Case cases[] = {
      {"outlet", "/orders", "/orders", create(foreign_outlet, Line(product, 1)),
       create(unknown, Line(product, 1)),
       OrderError("internal_error", "CreateOrder", created + "outlet not found: record not found")},
      {"product", "/orders", "/orders", create(outlet_, Line(foreign_product, 1)),
       create(outlet_, Line(unknown, 1)),
       OrderError("internal_error", "CreateOrder",
                  created + "product not found: record not found")},
      {"variant", "/orders", "/orders", create(outlet_, with_variant(foreign_variant)),
       create(outlet_, with_variant(unknown)),
       OrderError("internal_error", "CreateOrder",
                  created + "product variant not found: record not found")},
      {"customer", "/orders", "/orders",
       create(outlet_, Line(product, 1), {{"customer_id", foreign_customer}}),
       create(outlet_, Line(product, 1), {{"customer_id", unknown}}),
       OrderError(
           "internal_error", "CreateOrder",
           created +
               "customer not found or does not belong to the organization: record not found")},
      {"order", AddItemsTo(foreign_order), AddItemsTo(unknown), add(Line(product, 1)),
       add(Line(product, 1)),
       OrderError("internal_error", "AddToOrder", added + "order not found: record not found")},
      {"product added", AddItemsTo(own_order), AddItemsTo(own_order), add(Line(foreign_product, 1)),
       add(Line(unknown, 1)),
       OrderError("internal_error", "AddToOrder", added + "product not found: record not found")},
      {"variant added", AddItemsTo(own_order), AddItemsTo(own_order),
       add(with_variant(foreign_variant)), add(with_variant(unknown)),
       OrderError("internal_error", "AddToOrder",
                  added + "product variant not found: record not found")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer answer = Call("POST", c.foreign_path, c.foreign_body);
    const HttpAnswer missing = Call("POST", c.unknown_path, c.unknown_body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.status, missing.status);
    EXPECT_EQ(answer.body, missing.body);
    EXPECT_EQ(answer.Json(), c.answer);
  }
  EXPECT_EQ(StoredOrder(foreign_order), foreign_stored);
  EXPECT_EQ(StoredOrder(own_order), own_stored);
  EXPECT_EQ(ItemsOf(foreign_order), 1);
  EXPECT_EQ(ItemsOf(own_order), 1);
  EXPECT_EQ(OrdersOf(admin_.tenant.organization_id), 1);
  EXPECT_EQ(OrdersOf(other.tenant.organization_id), 1);
}

TEST_F(OrdersTest, OnlyAdminsAndManagersReachOrders) {
  const Caller manager = SignIn("manager");
  const ordered_json managed = NewOrder(manager, NewProduct(manager)["id"]);
  EXPECT_EQ(managed["order_number"], Number(1));

  const std::string product = Priced(2);
  const std::string id = NewOrder(admin_, product)["id"];
  const std::string stored = StoredOrder(id);
  const Caller cashier = SignIn("cashier");
  const std::string body = OrderBody(outlet_, ordered_json::array({Line(product, 1)})).dump();
  const std::pair<std::string, std::string> routes[] = {
      {"POST", "/orders"},
      {"POST", AddItemsTo(id)},
      {"GET", "/orders"},
      {"GET", Order(id)},
  };
  for (const auto& [method, path] : routes) {
    SCOPED_TRACE(method + " " + path);
    const HttpAnswer answer = Call(cashier, method, path, body);
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(answer.Json()["message"], "Insufficient permissions");
    EXPECT_EQ(Send(method, "/api/v1" + path, body).status, 401);
  }
  EXPECT_EQ(StoredOrder(id), stored);
  EXPECT_EQ(OrdersOf(admin_.tenant.organization_id), 1);
}

}  // namespace
