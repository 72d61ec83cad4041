// Every bounded text column of the schema, read from information_schema,
// is either reached by client input through a route that refuses one
// character too many before the database, naming the field, or is written
// by the server alone. A column added later in neither table fails here.
// Against the real server and PostgreSQL.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "tests/support/api_fixture.h"
#include "tests/support/long_texts.h"
#include "tests/support/order_fixture.h"
#include "tests/support/test_env.h"

namespace {

using nlohmann::ordered_json;
using testsupport::HttpAnswer;

// A text of exactly length characters that no other test uses (length >= 13).
std::string Unique(std::size_t length) {
  // The suffix comes first and 'x' fills the rest, so Unique(20) differs on every call as long as
  // the suffix does. The subtraction is unsigned: a length below the suffix size would wrap to a
  // huge count and the string constructor would throw, which is why the shorter texts here come
  // from Repeated instead.
  const std::string suffix = testsupport::UniqueSuffix();
  return suffix + std::string(length - suffix.size(), 'x');
}

// A valid e-mail address of exactly length characters that no other test uses.
std::string UniqueEmail(std::size_t length) {
  // The suffix overwrites the first characters of an address that already has the right length, so
  // the total stays exact. This holds only while the overwritten stretch lies before the @, and
  // substr throws if the address is shorter than the suffix.
  const std::string email = testsupport::EmailOfLength(length);
  const std::string suffix = testsupport::UniqueSuffix();
  return suffix + email.substr(suffix.size());
}

// With a one-byte letter the byte count equals the character count, so the length sent is the
// length PostgreSQL measures. The text repeats from call to call, so it suits fields that need no
// unique value.
std::string Repeated(char letter, std::size_t length) { return std::string(length, letter); }
std::string Spaces(std::size_t length) { return Repeated(' ', length); }

// One way client text reaches a column: the request that carries a text of
// the given length in the field, and the part of the refusal that names it.
// Customers and orders answer their checks' codes with 500, as documented
// for those domains. A field with a list of allowed values refuses any text
// of the column's length too, so only the one character more is sent.
struct ClientWrite {
  // Only a label for failure messages. The request that is really sent is fixed by send.
  std::string route;
  // Called with the column's length plus one and then, unless column_length_passes is false, with
  // the length itself. The second call is meant to be stored, so each call has to build a request
  // that is valid apart from the field under test.
  std::function<HttpAnswer(std::size_t length)> send;
  // Searched for as a substring of the raw response body, so the JSON around the message does not
  // matter.
  std::string refusal;
  // Compared exactly, not by class. An entry that sets column_length_passes has to spell this out
  // as well, since aggregate initialisation fills the members in order: hence "400, false" in the
  // table below.
  int status = 400;
  // False for fields with a fixed list of values, where even a text that fits the column is
  // refused and a 2xx answer can never be expected.
  bool column_length_passes = true;
};

// Adds a superadmin login to the admin, outlet and server that OrderTest prepares. The entries
// need three kinds of caller: nobody for sign-up, the superadmin for organization updates, and the
// tenant's admin for everything else.
class ColumnLengthsTest : public testsupport::OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked again here. Without this line the code below would go on to use db_ and server_
    // after a setup that did not finish.
    if (IsSkipped() || HasFatalFailure()) return;
    // The superadmin is put straight into the database and then logs in over HTTP like any other
    // user, so the token used later is one the server itself issued.
    const testsupport::SeededUser root = testsupport::SeedUser(*db_, util::Uuid(), "superadmin");
    superadmin_ = testsupport::Login(server_->Client(), root.email, root.password);
  }

  static HttpAnswer SendSignUp(const ordered_json& body) {
    // Sign-up carries no bearer token. The method is static because it needs nothing from the
    // fixture, which lets the sign_up closures below work without capturing this.
    return Send("POST", "/api/v1/organizations", body.dump());
  }
  HttpAnswer AsSuperadmin(const std::string& method, const std::string& path,
                          const ordered_json& body) const {
    // Callers pass the path without the /api/v1 prefix, for example "/organizations/<id>".
    return Send(method, "/api/v1" + path, body.dump(), testsupport::Bearer(superadmin_));
  }
  HttpAnswer AsAdmin(const std::string& method, const std::string& path,
                     const ordered_json& body) const {
    // Paths are given without the prefix here too. A request that needs an extra header cannot go
    // through this helper and calls Send directly, as the Idempotency-Key entry does.
    return Call(method, path, body.dump());
  }
  std::string Created(const std::string& path, const ordered_json& body) const {
    // Creates a row through the API and returns its id, so that the PUT entries have something to
    // update.
    const HttpAnswer answer = AsAdmin("POST", path, body);
    // ASSERT_ macros work only in functions returning void, so a failure is recorded here and the
    // zero id is returned in its place. Dividing by 100 accepts both 200 and 201.
    EXPECT_EQ(answer.status / 100, 2) << path << " answered " << answer.body;
    if (answer.status / 100 != 2) return kZeroID;
    const ordered_json json = answer.Json();
    // Some routes wrap the created object in "data" and others answer with it directly.
    // {"data":{"id":"a"}} and {"id":"a"} both give "a".
    return (json.contains("data") ? json["data"] : json)["id"].get<std::string>();
  }

  // How client text reaches each column, by "table.column".
  std::multimap<std::string, ClientWrite> ClientWrites() const {
    // Creates the shared rows first, then returns closures; none of the requests in the table is
    // sent until the test calls send. Many closures hold this, so the result must not outlive the
    // fixture.
    const std::string organization = admin_.tenant.organization_id.ToString();
    // The product, variant and order are shared by all entries that update an existing row. Those
    // entries address them by id, so a name changed by one entry does not disturb the next.
    const std::string product = NewProduct(admin_)["id"].get<std::string>();
    const std::string variant = NewVariant(admin_, product, Unique(20), 0, 0);
    const std::string order = NewOrder(admin_, product)["id"].get<std::string>();

    // Bodies made afresh for each request (so their names are unique), with
    // one field's text replaced: the field under test.
    using TextOf = std::function<std::string(std::size_t)>;
    using BodyOf = std::function<ordered_json(std::size_t)>;
    // Turns a base body and a text generator into a function from length to body. For example,
    // with(user_base, "email", UniqueEmail) called with 256 gives a complete user whose
    // 30-character e-mail is replaced by one of 256.
    const auto with = [](std::function<ordered_json()> base, const std::string& field,
                         TextOf text) -> BodyOf {
      // Captured by value, because the parameters of with are gone by the time the test calls the
      // closure.
      return [base, field, text](std::size_t length) {
        // Calling base here, not once outside, gives every request new unique values. A body built
        // once would repeat its name or e-mail in the next request.
        ordered_json body = base();
        // Replaces the field if the base has it and adds it otherwise, so optional fields such as
        // organization_email need no place in the base.
        body[field] = text(length);
        return body;
      };
    };
    // For requests where the field under test is the whole body: updates of a single field, and
    // creations that need only a name, such as POST /categories.
    const auto nothing_else = [] { return ordered_json::object(); };
    const auto sign_up_base = [] {
      // Every accepted sign-up creates another organization with its own admin, so the
      // organization name and the admin's e-mail are drawn anew each time.
      return ordered_json{{"organization_name", Unique(20)},
                          {"plan_type", "basic"},
                          {"admin_name", "Ayu"},
                          {"admin_email", UniqueEmail(30)},
                          {"admin_password", "secret-pw"},
                          {"outlet_name", "Main"},
                          {"outlet_currency", "IDR"}};
    };
    const auto product_base = [this] {
      return ordered_json{{"category_id", admin_.category_id.ToString()}, {"name", Unique(20)}};
    };
    const auto user_base = [organization] {
      // The new user joins the admin's own organization, since the request is sent with that
      // admin's token.
      return ordered_json{{"organization_id", organization},
                          {"name", "Kasir"},
                          {"email", UniqueEmail(30)},
                          {"password", "secret-pw"},
                          {"role", "cashier"}};
    };
    const auto method_base = [organization] {
      return ordered_json{
          {"organization_id", organization}, {"name", Unique(20)}, {"type", "cash"}};
    };
    const auto customer_base = [] { return ordered_json{{"name", Unique(20)}}; };
    const auto table_base = [this] {
      return ordered_json{{"outlet_id", outlet_},
                          {"table_name", Unique(20)},
                          {"position_x", 1},
                          {"position_y", 1},
                          {"capacity", 4}};
    };

    // The base bodies are used unchanged here, giving valid rows for the PUT entries. If one of
    // these fails, the zero id goes into the path and the entries using it fail as well.
    const std::string user = Created("/users", user_base());
    const std::string method = Created("/payment-methods", method_base());
    const std::string customer = Created("/customers", customer_base());
    const std::string table = Created("/tables", table_base());

    // The outer lambda may capture by reference because it runs only inside this method. The
    // closure it returns must not: body is computed at once and held by value, so it stays valid
    // after the locals are destroyed.
    const auto sign_up = [&](const std::string& field, TextOf text) {
      return [body = with(sign_up_base, field, text)](std::size_t length) {
        return SendSignUp(body(length));
      };
    };
    const auto superadmin = [&](const std::string& path, const std::string& field, TextOf text) {
      // As in sign_up, path and body are copied into the returned closure; only this is held as a
      // pointer.
      return [this, path, body = with(nothing_else, field, text)](std::size_t length) {
        return AsSuperadmin("PUT", path, body(length));
      };
    };
    const auto admin = [this](const std::string& method_name, const std::string& path,
                              BodyOf body) {
      // Takes a finished body function instead of a field name, so that entries with nested fields
      // can pass their own lambda where with would not reach.
      return [this, method_name, path, body](std::size_t length) {
        return AsAdmin(method_name, path, body(length));
      };
    };
    const auto line_notes = [this, product](std::size_t length) {
      // The notes sit inside an array element, which with cannot set. The same one-line array
      // serves both creating an order and adding items to one.
      return ordered_json::array({Line(product, 1, {{"notes", Repeated('n', length)}})});
    };
    const auto rule = [](const std::string& field, const std::string& tag) {
      // rule("name", "max") gives "Field validation for 'name' failed on the 'max' tag". The tag
      // tells a length refusal ("max") from a refused value ("oneof").
      return "Field validation for '" + field + "' failed on the '" + tag + "' tag";
    };
    const std::string users = "/users/" + user;
    const std::string organizations = "/organizations/" + organization;

    // A multimap, because one column can be reached through several routes and each of them has to
    // refuse the long text by itself. A new route that writes a bounded column needs its own
    // entry: the test notices a missing column, not a missing route.
    return {
        {"organizations.name",
         {"POST /organizations", sign_up("organization_name", Unique),
          "organization_name must be between 1 and 255 characters"}},
        {"organizations.name",
         {"PUT /organizations/:id", superadmin(organizations, "name", Unique),
          "name must be between 1 and 255 characters"}},
        {"organizations.email",
         {"POST /organizations", sign_up("organization_email", UniqueEmail),
          "organization_email cannot exceed 255 characters"}},
        {"organizations.email",
         {"PUT /organizations/:id", superadmin(organizations, "email", UniqueEmail),
          "email cannot exceed 255 characters"}},
        // A blank phone number passes its format check and is stored as sent.
        {"organizations.phone_number",
         {"POST /organizations", sign_up("organization_phone_number", Spaces),
          "organization_phone_number cannot exceed 20 characters"}},
        {"organizations.phone_number",
         {"PUT /organizations/:id", superadmin(organizations, "phone_number", Spaces),
          "phone_number cannot exceed 20 characters"}},
        {"organizations.plan_type",
         {"POST /organizations",
          sign_up("plan_type", [](std::size_t n) { return Repeated('p', n); }), "invalid plan_type",
          400, false}},
        {"outlets.name",
         {"POST /organizations", sign_up("outlet_name", Unique),
          "outlet_name must be between 1 and 255 characters"}},
        {"outlets.name",
         {"PUT /outlets/detail/:id",
          admin("PUT", "/outlets/detail/" + outlet_, with(nothing_else, "name", Unique)),
          "name must be between 1 and 255 characters"}},
        {"outlets.timezone",
         {"POST /organizations",
          sign_up("outlet_timezone", [](std::size_t n) { return Repeated('z', n); }),
          "outlet_timezone cannot exceed 50 characters"}},
        {"outlets.currency",
         {"POST /organizations",
          sign_up("outlet_currency", [](std::size_t n) { return Repeated('C', n); }),
          "outlet_currency must be exactly 3 characters"}},
        {"users.name",
         {"POST /organizations", sign_up("admin_name", Unique),
          "admin_name must be between 1 and 255 characters"}},
        {"users.name",
         {"POST /users", admin("POST", "/users", with(user_base, "name", Unique)),
          "name cannot exceed 255 characters"}},
        {"users.name",
         {"PUT /users/:id", admin("PUT", users, with(nothing_else, "name", Unique)),
          "name cannot exceed 255 characters"}},
        {"users.email",
         {"POST /organizations", sign_up("admin_email", UniqueEmail),
          "admin_email cannot exceed 255 characters"}},
        {"users.email",
         {"POST /users", admin("POST", "/users", with(user_base, "email", UniqueEmail)),
          "email cannot exceed 255 characters"}},
        {"users.email",
         {"PUT /users/:id", admin("PUT", users, with(nothing_else, "email", UniqueEmail)),
          "email cannot exceed 255 characters"}},
        {"users.role",
         {"POST /users",
          admin("POST", "/users",
                with(user_base, "role", [](std::size_t n) { return Repeated('r', n); })),
          "invalid user role", 400, false}},
        {"categories.name",
         {"POST /categories", admin("POST", "/categories", with(nothing_else, "name", Unique)),
          "name must be between 1 and 255 characters"}},
        {"categories.name",
         {"PUT /categories/:id",
          admin("PUT", "/categories/" + admin_.category_id.ToString(),
                with(nothing_else, "name", Unique)),
          "name must be between 1 and 255 characters"}},
        {"products.sku",
         {"POST /products", admin("POST", "/products", with(product_base, "sku", Unique)),
          "sku cannot exceed 100 characters"}},
        {"products.sku",
         {"PUT /products/:id",
          admin("PUT", "/products/" + product, with(nothing_else, "sku", Unique)),
          "sku cannot exceed 100 characters"}},
        {"products.name",
         {"POST /products", admin("POST", "/products", with(product_base, "name", Unique)),
          "name must be between 1 and 255 characters"}},
        {"products.name",
         {"PUT /products/:id",
          admin("PUT", "/products/" + product, with(nothing_else, "name", Unique)),
          "name must be between 1 and 255 characters"}},
        {"products.business_type",
         {"POST /products", admin("POST", "/products", with(product_base, "business_type", Unique)),
          "business_type cannot exceed 50 characters"}},
        {"products.image_url",
         {"POST /products", admin("POST", "/products", with(product_base, "image_url", Unique)),
          "image_url cannot exceed 500 characters"}},
        {"products.image_url",
         {"PUT /products/:id",
          admin("PUT", "/products/" + product, with(nothing_else, "image_url", Unique)),
          "image_url cannot exceed 500 characters"}},
        {"products.printer_type",
         {"POST /products", admin("POST", "/products", with(product_base, "printer_type", Unique)),
          "printer_type cannot exceed 50 characters"}},
        {"products.printer_type",
         {"PUT /products/:id",
          admin("PUT", "/products/" + product, with(nothing_else, "printer_type", Unique)),
          "printer_type cannot exceed 50 characters"}},
        {"product_variants.name",
         {"POST /products (variants)",
          admin("POST", "/products",
                [this](std::size_t n) {
                  // The variant's name is nested, so the body is written out. The three opening
                  // braces are the array, the variant object and its name pair, giving "variants":
                  // [{"name": "..."}]. The product's own name stays short, so only the variant's
                  // can be refused.
                  return ordered_json{{"category_id", admin_.category_id.ToString()},
                                      {"name", Unique(20)},
                                      {"variants", {{{"name", Unique(n)}}}}};
                }),
          "variants.name cannot exceed 255 characters"}},
        {"product_variants.name",
         {"POST /products/:id/variants",
          admin("POST", "/products/" + product + "/variants", with(nothing_else, "name", Unique)),
          "name must be between 1 and 255 characters"}},
        {"product_variants.name",
         {"PUT /product-variants/:id",
          admin("PUT", "/product-variants/" + variant, with(nothing_else, "name", Unique)),
          "name must be between 1 and 255 characters"}},
        {"inventory_movements.reason",
         {"POST /inventory/adjust",
          admin("POST", "/inventory/adjust",
                [this, product](std::size_t n) {
                  // The other fields form a valid adjustment, so the reason alone decides the
                  // answer. The request at exactly the column's length is carried out and really
                  // adds the delta of 1.
                  return ordered_json{{"product_id", product},
                                      {"outlet_id", outlet_},
                                      {"delta", 1},
                                      {"reason", Unique(n)}};
                }),
          "reason must be between 1 and 255 characters"}},
        {"payment_methods.name",
         {"POST /payment-methods",
          admin("POST", "/payment-methods", with(method_base, "name", Unique)),
          rule("name", "max")}},
        {"payment_methods.name",
         {"PUT /payment-methods/:id",
          admin("PUT", "/payment-methods/" + method, with(nothing_else, "name", Unique)),
          rule("name", "max")}},
        {"payment_methods.type",
         {"POST /payment-methods",
          admin("POST", "/payment-methods",
                with(method_base, "type", [](std::size_t n) { return Repeated('t', n); })),
          rule("type", "oneof"), 400, false}},
        {"payment_methods.processor",
         {"POST /payment-methods",
          admin("POST", "/payment-methods", with(method_base, "processor", Unique)),
          rule("processor", "max")}},
        {"payment_methods.processor",
         {"PUT /payment-methods/:id",
          admin("PUT", "/payment-methods/" + method, with(nothing_else, "processor", Unique)),
          rule("processor", "max")}},
        {"customers.name",
         {"POST /customers", admin("POST", "/customers", with(nothing_else, "name", Unique)),
          "name cannot exceed 255 characters", 500}},
        {"customers.name",
         {"PUT /customers/:id",
          admin("PUT", "/customers/" + customer, with(nothing_else, "name", Unique)),
          "name cannot exceed 255 characters", 500}},
        {"customers.email",
         {"POST /customers", admin("POST", "/customers", with(customer_base, "email", UniqueEmail)),
          "email cannot exceed 255 characters", 500}},
        {"customers.email",
         {"PUT /customers/:id",
          admin("PUT", "/customers/" + customer, with(nothing_else, "email", UniqueEmail)),
          "email cannot exceed 255 characters", 500}},
        {"customers.phone",
         {"POST /customers",
          admin("POST", "/customers",
                with(customer_base, "phone", [](std::size_t n) { return Repeated('1', n); })),
          "phone cannot exceed 20 characters", 500}},
        {"customers.address",
         {"POST /customers", admin("POST", "/customers", with(customer_base, "address", Unique)),
          "address cannot exceed 500 characters", 500}},
        {"customers.address",
         {"PUT /customers/:id",
          admin("PUT", "/customers/" + customer, with(nothing_else, "address", Unique)),
          "address cannot exceed 500 characters", 500}},
        {"tables.table_name",
         {"POST /tables", admin("POST", "/tables", with(table_base, "table_name", Unique)),
          "TableName must be at most 100"}},
        {"tables.table_name",
         {"PUT /tables/:id",
          admin("PUT", "/tables/" + table, with(nothing_else, "table_name", Unique)),
          "TableName must be at most 100"}},
        {"tables.status",
         {"PUT /tables/:id",
          admin("PUT", "/tables/" + table,
                with(nothing_else, "status", [](std::size_t n) { return Repeated('s', n); })),
          "Status must be one of: available occupied reserved cleaning maintenance", 400, false}},
        {"orders.table_number",
         {"POST /orders",
          admin("POST", "/orders",
                [this, product](std::size_t n) {
                  // The extra object is handed to OrderBody beside an ordinary order line, so the
                  // table number is the only unusual part of the request.
                  return OrderBody(outlet_, ordered_json::array({Line(product, 1)}),
                                   {{"table_number", Repeated('7', n)}});
                }),
          rule("table_number", "max"), 500}},
        {"orders.table_number",
         {"PUT /orders/:id",
          admin("PUT", Order(order),
                [](std::size_t n) {
                  return ordered_json{{"table_number", Repeated('7', n)}};
                }),
          rule("table_number", "max"), 500}},
        {"orders.status",
         {"PUT /orders/:id",
          admin("PUT", Order(order),
                [](std::size_t n) {
                  // Unlike tables.status, this field is refused by length and not by a list of
                  // values, so a run of 's' as long as the column is expected to be accepted. The
                  // shared order keeps that status afterwards.
                  return ordered_json{{"status", Repeated('s', n)}};
                }),
          rule("status", "max"), 500}},
        // Each void takes a fresh order, since a voided one cannot be voided again.
        {"orders.void_reason",
         {"POST /orders/void",
          admin("POST", "/orders/void",
                [this, product](std::size_t n) {
                  // NewOrder runs inside the closure, so the refused request and the accepted one
                  // each get an order of their own.
                  return ordered_json{{"order_id", NewOrder(admin_, product)["id"]},
                                      {"reason", Unique(n)},
                                      {"type", "ALL"}};
                }),
          rule("reason", "max"), 500}},
        {"order_items.refund_reason",
         {"POST /orders/void (items)",
          admin("POST", "/orders/void",
                [this, product](std::size_t n) {
                  // The order is kept in a variable because the body needs both its id and the id
                  // of its first item. Two separate NewOrder calls would pair an item with the
                  // wrong order.
                  const ordered_json fresh = NewOrder(admin_, product, 2);
                  // The field is again called reason, but with type "ITEM" this entry stands for
                  // order_items.refund_reason, while "ALL" above stands for orders.void_reason.
                  // The expected message is therefore the same for both.
                  return ordered_json{
                      {"order_id", fresh["id"]},
                      {"reason", Unique(n)},
                      {"type", "ITEM"},
                      {"items",
                       {{{"order_item_id", fresh["order_items"][0]["id"]}, {"quantity", 1}}}}};
                }),
          rule("reason", "max"), 500}},
        {"orders.order_type",
         {"POST /orders",
          admin("POST", "/orders",
                [this, product](std::size_t n) {
                  // Like orders.status, the order type is limited here by length only, so an
                  // invented value that fits the column has to pass.
                  return OrderBody(outlet_, ordered_json::array({Line(product, 1)}),
                                   {{"order_type", Repeated('o', n)}});
                }),
          rule("order_type", "max"), 500}},
        {"order_items.notes",
         {"POST /orders",
          admin("POST", "/orders",
                [this, line_notes](std::size_t n) { return OrderBody(outlet_, line_notes(n)); }),
          rule("order_items[0].notes", "max"), 500}},
        {"order_items.notes",
         {"POST /orders/:id/add-items",
          admin("POST", AddItemsTo(order),
                [line_notes](std::size_t n) {
                  // The query sorts order_items.notes before orders.status, so the items are added
                  // while the shared order still has the status it was created with.
                  return ordered_json{{"order_items", line_notes(n)}};
                }),
          rule("order_items[0].notes", "max"), 500}},
        {"idempotency_keys.key",
         {"POST /orders with an Idempotency-Key",
          [this, product](std::size_t length) {
            // The text under test travels in a header and the body stays an ordinary order. The
            // refusal is a 400, unlike the 500 of the other order entries, so the default status
            // is left in place.
            return Send(
                "POST", "/api/v1/orders",
                OrderBody(outlet_, ordered_json::array({Line(product, 1)})).dump(),
                testsupport::Bearer(admin_.token, {"Idempotency-Key: " + Repeated('k', length)}));
          },
          "Idempotency-Key must be 1 to 255 characters"}},
    };
  }

  // The bearer token from the login in SetUp, used by AsSuperadmin.
  std::string superadmin_;
};

// Columns no client text reaches, with the reason.
const std::map<std::string, std::string> kServerWritten = {
    {"outlet_settings.key", "one of the six fixed printer-setting keys"},
    {"users.password_hash", "a bcrypt hash"},
    {"categories.business_type", "always \"restaurant\""},
    {"inventory_movements.item_type", "set by the server for each movement"},
    {"inventory_movements.movement_type", "set by the server for each movement"},
    {"inventory_movements.reference_type", "set by the server for each movement"},
    {"orders.order_number", "drawn by the server"},
    {"orders.payment_status", "set by the server"},
    {"orders.refund_reason", "no route refunds an order yet"},
    {"order_items.status", "set by the server"},
    {"payments.status", "no route writes payments yet"},
    {"payments.transaction_id", "no route writes payments yet"},
    {"payments.split_description", "no route writes payments yet"},
    {"payments.refund_reason", "no route writes payments yet"},
    {"files.file_name", "no route writes files yet"},
    {"files.original_name", "no route writes files yet"},
    {"files.file_url", "no route writes files yet"},
    {"files.mime_type", "no route writes files yet"},
    {"files.file_type", "no route writes files yet"},
    {"files.upload_path", "no route writes files yet"},
    {"idempotency_keys.request_hash", "a SHA-256 the server computes"},
    {"idempotency_keys.content_type", "the Content-Type the server answered"},
};

// Goes through the columns the database reports, not through the tables above, so a column added
// to the schema is examined without any change here. The tables are then checked in the other
// direction at the end.
TEST_F(ColumnLengthsTest, EveryBoundedTextIsRefusedByNameOrWrittenByTheServer) {
  // character_maximum_length is null for unbounded text and for types that are not text, which
  // leaves only columns with a declared limit. It is cast to text because the rows are read with
  // Text.
  const util::Result<db::Rows> columns = db_->Exec(
      "SELECT table_name || '.' || column_name AS name, character_maximum_length::text AS length "
      "FROM information_schema.columns "
      "WHERE table_schema = current_schema() AND character_maximum_length IS NOT NULL "
      "ORDER BY 1",
      {});
  ASSERT_TRUE(columns.ok()) << columns.error().message;
  // With no columns the loop would check nothing, and the only failures would be misleading ones
  // about stale entries.
  ASSERT_FALSE(columns->empty());
  // Called once, since every call creates another set of rows through the API.
  const std::multimap<std::string, ClientWrite> writes = ClientWrites();

  std::set<std::string> seen;
  for (std::size_t index = 0; index < columns->size(); ++index) {
    const db::Row column = (*columns)[index];
    const std::string name = column.Text("name");
    // The limit comes from the schema and is not repeated here, while the expected messages do
    // contain it. Widening a column from 255 to 300 makes the 301-character request fail on its
    // message until both the server's check and the text above follow.
    const std::size_t length = std::stoul(column.Text("length"));
    seen.insert(name);
    // Finds every route for this column; equal iterators mean there is none.
    const auto [first, last] = writes.equal_range(name);
    if (first == last) {
      EXPECT_TRUE(kServerWritten.count(name))
          << name << " (" << length << " characters) is in neither table: say how client "
          << "input reaches it, or why none does";
      // There is no request to send for such a column, whether or not it is listed as written by
      // the server.
      continue;
    }
    // The two tables exclude each other: a column with a client route cannot also be claimed as
    // beyond the client's reach.
    EXPECT_FALSE(kServerWritten.count(name)) << name << " is in both tables";
    for (auto write = first; write != last; ++write) {
      // Several routes share the checks below, so the trace says which column and route a failure
      // belongs to.
      SCOPED_TRACE(name + " through " + write->second.route);
      // For outlets.currency with a limit of 3 this sends "CCCC", which must be refused; the exact
      // request below then sends "CCC", which must be accepted.
      const HttpAnswer over = write->second.send(length + 1);
      EXPECT_EQ(over.status, write->second.status) << over.body;
      // The status alone is not enough. Customers and orders answer a refusal with 500, which any
      // other server error could give too, and only the message shows that the field's own check
      // stopped the text.
      EXPECT_NE(over.body.find(write->second.refusal), std::string::npos) << over.body;
      if (!write->second.column_length_passes) continue;
      // A text that just fits has to be accepted, which shows that the server's limit is not
      // tighter than the column's. Together with the refusal above, this pins the limit to exactly
      // the column's length.
      const HttpAnswer exact = write->second.send(length);
      EXPECT_EQ(exact.status / 100, 2) << exact.body;
    }
  }
  // A table's row for a column the schema no longer has is stale.
  for (const auto& [name, write] : writes) EXPECT_TRUE(seen.count(name)) << name;
  // The same check for the columns written by the server, so a renamed or dropped column is
  // reported from whichever table still lists it.
  for (const auto& [name, reason] : kServerWritten) EXPECT_TRUE(seen.count(name)) << name;
}

}  // namespace
