/*
 * Builds what order tests need through the server's own API, and reads or changes the stored rows
 * directly through db_. The API helpers send a request as the given caller, expect status 200, and
 * return the created object or its id. Their checks are non-fatal EXPECTs, so a failed call marks
 * the test as failed and returns a placeholder with the zero id instead of throwing. The database
 * helpers do the same with \"<missing>\" or -1, and they see rows whatever the API chooses to
 * show.
 */
#include "tests/support/order_fixture.h"

#include <gtest/gtest.h>

#include "internal/db/statement.h"
#include "tests/support/envelopes.h"
#include "tests/support/test_env.h"

namespace testsupport {

using nlohmann::ordered_json;

// Goes through Send with the full path and its own bearer header, where the other requests here
// use Call. The profile answer also has its id at the top level, not under \"data\".
std::string OrderTest::UserID(const CatalogueCaller& caller) {
  const HttpAnswer answer = Send("GET", "/api/v1/auth/profile", {}, Bearer(caller.token));
  EXPECT_EQ(answer.status, 200) << answer.body;
  return answer.status == 200 ? answer.Json()["id"].get<std::string>() : kZeroID;
}

void OrderTest::SetTaxRate(const CatalogueCaller& caller, const std::string& outlet_id,
                           double rate) {
  const HttpAnswer answer =
      Call(caller, "PUT", "/outlets/detail/" + outlet_id, ordered_json{{"tax_rate", rate}}.dump());
  EXPECT_EQ(answer.status, 200) << answer.body;
}

std::string OrderTest::NewVariant(const CatalogueCaller& caller, const std::string& product_id,
                                  const std::string& name, double price_modifier, double cost) {
  const ordered_json body = {{"name", name}, {"price_modifier", price_modifier}, {"cost", cost}};
  const HttpAnswer answer =
      Call(caller, "POST", "/products/" + product_id + "/variants", body.dump());
  EXPECT_EQ(answer.status, 200) << answer.body;
  // The body is parsed only after a 200: a failed envelope has null data, and reading a string id
  // from it would throw and hide the message logged above.
  return answer.status == 200 ? answer.Json()["data"]["id"].get<std::string>() : kZeroID;
}

std::string OrderTest::NewCustomer(const CatalogueCaller& caller) {
  const HttpAnswer answer = Call(caller, "POST", "/customers",
                                 ordered_json{{"name", "Customer " + UniqueSuffix()}}.dump());
  EXPECT_EQ(answer.status, 200) << answer.body;
  return answer.status == 200 ? answer.Json()["data"]["id"].get<std::string>() : kZeroID;
}

ordered_json OrderTest::Line(const std::string& product_id, std::int64_t quantity,
                             ordered_json fields) {
  ordered_json line = {{"product_id", product_id}, {"quantity", quantity}};
  // Given fields win over the defaults, so a test can send a bad value: quantity 2 with fields
  // {\"quantity\": 0} sends 0. A null field is sent as null and does not remove the key. The
  // fields must be a JSON object, since update throws on any other type.
  line.update(fields);
  return line;
}

ordered_json OrderTest::OrderBody(const std::string& outlet_id, ordered_json lines,
                                  ordered_json fields) {
  ordered_json body = {
      {"outlet_id", outlet_id}, {"order_type", "dine_in"}, {"order_items", std::move(lines)}};
  // As in Line, a given field replaces a default, for example another order_type in place of
  // dine_in.
  body.update(fields);
  return body;
}

ordered_json OrderTest::Created(const CatalogueCaller& caller, const ordered_json& body) {
  const HttpAnswer answer = Call(caller, "POST", "/orders", body.dump());
  EXPECT_EQ(answer.status, 200) << body.dump() << " answered " << answer.body;
  // The placeholder holds nothing but the id, so a test that reads other keys after a failed
  // create finds no values there.
  return answer.status == 200 ? answer.Json()["data"] : ordered_json{{"id", kZeroID}};
}

ordered_json OrderTest::NewOrder(const CatalogueCaller& caller, const std::string& product_id,
                                 std::int64_t quantity) {
  // The array is spelled out because nlohmann may read braces around a single JSON value as a copy
  // of that value, which would send an object instead of a list of one line.
  return Created(caller, OrderBody(caller.tenant.outlet_id.ToString(),
                                   ordered_json::array({Line(product_id, quantity)})));
}

std::string OrderTest::NewPaymentMethod(const CatalogueCaller& caller) {
  const ordered_json body = {{"organization_id", caller.tenant.organization_id.ToString()},
                             {"name", "Cash " + UniqueSuffix()},
                             {"type", "cash"}};
  const HttpAnswer answer = Call(caller, "POST", "/payment-methods", body.dump());
  EXPECT_EQ(answer.status, 200) << answer.body;
  return answer.status == 200 ? answer.Json()["data"]["id"].get<std::string>() : kZeroID;
}

ordered_json OrderTest::PaymentBody(const std::string& order_id,
                                    const std::string& payment_method_id, double amount,
                                    ordered_json fields) {
  ordered_json body = {
      {"order_id", order_id}, {"payment_method_id", payment_method_id}, {"amount", amount}};
  // Fields can override the order, the method or the amount, by the same rule as in Line.
  body.update(fields);
  return body;
}

ordered_json OrderTest::Paid(const CatalogueCaller& caller, const ordered_json& body) {
  const HttpAnswer answer = Call(caller, "POST", "/payments", body.dump());
  EXPECT_EQ(answer.status, 200) << body.dump() << " answered " << answer.body;
  return answer.status == 200 ? answer.Json()["data"] : ordered_json{{"id", kZeroID}};
}

ordered_json OrderTest::OrderError(const std::string& code, const std::string& method,
                                   const std::string& cause) {
  // For method \"Create\" the error's entity is \"OrderHandler::Create\".
  return ErrorEnvelope(code, "OrderHandler::" + method, cause);
}

std::string OrderTest::StoredOrder(const std::string& order_id) const {
  // Casting the whole row to text puts every column in one string, so comparing it before and
  // after a request shows a change in any column.
  const util::Result<db::Rows> rows =
      db_->Exec("SELECT o::text AS row FROM orders o WHERE id = $1", {db::P(order_id)});
  EXPECT_TRUE(rows.ok()) << rows.error().message;
  if (!rows.ok() || rows->empty()) return "<missing>";
  return (*rows)[0].Text("row");
}

std::string OrderTest::StoredColumn(const std::string& order_id, const std::string& column) const {
  // The column is joined into the statement because a placeholder can carry only a value, not a
  // name; the id stays a bound parameter.
  const util::Result<db::Rows> rows = db_->Exec(
      "SELECT " + column + "::text AS value FROM orders WHERE id = $1", {db::P(order_id)});
  EXPECT_TRUE(rows.ok()) << rows.error().message;
  if (!rows.ok() || rows->empty()) return "<missing>";
  return (*rows)[0].Text("value");
}

std::int64_t OrderTest::OrdersOf(const util::Uuid& organization_id) const {
  const util::Result<std::int64_t> count =
      db::QueryCount(*db_, "SELECT COUNT(*) AS count FROM orders WHERE organization_id = $1",
                     {db::P(organization_id)});
  EXPECT_TRUE(count.ok()) << count.error().message;
  // COUNT is never negative, so -1 cannot pass for a real count, as 0 could.
  return count.ok() ? *count : -1;
}

std::int64_t OrderTest::ItemsOfOrganization(const util::Uuid& organization_id) const {
  // The organization is taken from the item's product, not from its order: an item counts here if
  // its product belongs to the organization, whichever order holds it.
  const util::Result<std::int64_t> count = db::QueryCount(
      *db_,
      "SELECT COUNT(*) AS count FROM order_items i JOIN products p ON p.id = i.product_id "
      "WHERE p.organization_id = $1",
      {db::P(organization_id)});
  EXPECT_TRUE(count.ok()) << count.error().message;
  return count.ok() ? *count : -1;
}

std::int64_t OrderTest::ItemsOf(const std::string& order_id) const {
  const util::Result<std::int64_t> count = db::QueryCount(
      *db_, "SELECT COUNT(*) AS count FROM order_items WHERE order_id = $1", {db::P(order_id)});
  EXPECT_TRUE(count.ok()) << count.error().message;
  return count.ok() ? *count : -1;
}

void OrderTest::SetOrder(const std::string& order_id, const std::string& assignments) const {
  // The assignments stand as written between SET and WHERE, several separated by commas. $1 is
  // already the order id, so new values must be SQL literals.
  const util::Status updated =
      db::ExecOnly(*db_, "UPDATE orders SET " + assignments + " WHERE id = $1", {db::P(order_id)});
  EXPECT_TRUE(updated.ok()) << updated.error().message;
}

}  // namespace testsupport
