// Input the database could not store is refused before it, as a client's
// fault in each endpoint's own answer, and nothing is written: amounts beyond
// their numeric(10,2) columns, NUL characters in body texts, a NUL byte after
// the body's value, searches that are not UTF-8 text. Against the real server
// and PostgreSQL.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "internal/db/statement.h"
#include "internal/entities/unit.h"
#include "tests/support/api_fixture.h"
#include "tests/support/api_test.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/envelopes.h"

namespace {

using namespace std::string_literals;
using nlohmann::ordered_json;
using testsupport::Bearer;
using testsupport::HttpAnswer;

// Each test starts from a freshly seeded organization with an admin, a category and a unit,
// written straight through db_, and a token from a real login. The tests take Stored() before the
// refused requests and compare it afterwards, so a request that is answered with 400 but still
// wrote something is caught.
class StoredInputTest : public testsupport::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // A skip or fatal failure inside ApiTest::SetUp only returns from that function, so it has to
    // be checked here before db_ and server_ are used.
    if (IsSkipped() || HasFatalFailure()) return;
    tenant_ = testsupport::SeedTenant(*db_);
    admin_ = testsupport::SeedUser(*db_, tenant_.organization_id, "admin");
    token_ = testsupport::Login(server_->Client(), admin_.email, admin_.password);
    category_id_ = testsupport::SeedCategory(*db_, tenant_.organization_id).ToString();
    unit_id_ = testsupport::SeedUnit(db_, tenant_.organization_id, "Kilogram", "kg").id.ToString();
  }

  HttpAnswer Call(const std::string& method, const std::string& path,
                  const std::string& body = {}) const {
    return Send(method, "/api/v1" + path, body, Bearer(token_));
  }

  // The id in a 200 answer's data.
  std::string Made(const std::string& path, const ordered_json& body) const {
    // A failed creation is reported without stopping the test, since ASSERT macros cannot be used
    // in a function that returns a value. The caller then goes on with an empty id.
    const HttpAnswer answer = Call("POST", path, body.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.status == 200 ? answer.Json()["data"]["id"].get<std::string>() : "";
  }

  // Every row of the organization the tests could change, as one text.
  std::string Stored() const {
    // Each string_agg is ordered by name so that two calls over the same rows give the same text.
    // Over no rows it yields NULL, which concat_ws drops together with its separator. The outlet's
    // settings are only counted, so a row inserted by a refused printer request would change the
    // last part from 0 to 1.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT concat_ws('|', "
        "(SELECT string_agg(format('%s=%s/%s', name, price, cost), ',' ORDER BY name) "
        " FROM products WHERE organization_id = $1), "
        "(SELECT string_agg(format('%s=%s/%s', v.name, v.price_modifier, v.cost), ',' "
        " ORDER BY v.name) FROM product_variants v JOIN products p ON p.id = v.product_id "
        " WHERE p.organization_id = $1), "
        "(SELECT string_agg(format('%s=%s/%s', name, cost, stock), ',' ORDER BY name) "
        " FROM ingredients WHERE organization_id = $1), "
        "(SELECT string_agg(name, ',' ORDER BY name) FROM units WHERE organization_id = $1), "
        "(SELECT string_agg(format('%s=%s', name, description), ',' ORDER BY name) "
        " FROM categories WHERE organization_id = $1), "
        "(SELECT string_agg(name, ',' ORDER BY name) FROM users WHERE organization_id = $1), "
        "(SELECT COUNT(*) FROM outlet_settings WHERE outlet_id = $2)) AS stored",
        {db::P(tenant_.organization_id), db::P(tenant_.outlet_id)});
    // A failed query becomes a text of its own, so the comparison that uses it prints the
    // database's message. The SELECT has no outer FROM and so gives exactly one row, which makes
    // index 0 valid.
    if (!rows.ok()) return "<failed: " + rows.error().message + ">";
    return (*rows)[0].Text("stored");
  }

  // Takes the single error object out of a full envelope, the part that the pointer "/errors/0"
  // selects in a real answer. The rest of the envelope is not compared.
  static ordered_json EnvelopeError(const std::string& code, const std::string& cause) {
    return testsupport::ErrorEnvelope(code, "request", cause)["errors"][0];
  }

  testsupport::SeededTenant tenant_;
  testsupport::SeededUser admin_;
  std::string token_;
  std::string category_id_;
  std::string unit_id_;
};

// One refused request: where its answer says why (a JSON pointer) and what.
struct Refused {
  std::string method;
  std::string path;
  std::string body;
  // Endpoints put their reason in different places: "/errors/0" holds an object, while "/error"
  // and "/message" hold plain text. That is why answer is JSON and not a string.
  std::string pointer;
  ordered_json answer;
};

// The callback decides how a case is sent, so one table can mix requests with and without a token.
// The checks are non-fatal and traced, so one wrong answer does not hide the cases after it.
void ExpectRefused(const std::vector<Refused>& cases,
                   const std::function<HttpAnswer(const Refused&)>& send) {
  for (const Refused& c : cases) {
    // PrintToString escapes unprintable characters, so a NUL in the body stays readable in the
    // trace.
    SCOPED_TRACE(c.method + " " + c.path + " " + testing::PrintToString(c.body));
    const HttpAnswer answer = send(c);
    EXPECT_EQ(answer.status, 400) << answer.body;
    // at() throws when the pointer leads nowhere, so an answer of another shape fails the test
    // instead of comparing as null.
    EXPECT_EQ(answer.Json().at(ordered_json::json_pointer(c.pointer)), c.answer) << answer.body;
  }
}

TEST_F(StoredInputTest, AmountsBeyondTheirColumnsAreRefusedBeforeTheDatabase) {
  const std::string product = Made("/products", {{"category_id", category_id_},
                                                 {"name", "Tea"},
                                                 {"price", 1},
                                                 {"variants", {{{"name", "Large"}}}}});
  // Made returns only the product's id, so the id of its variant has to be read from the variant
  // list.
  const HttpAnswer variants = Call("GET", "/products/" + product + "/variants");
  ASSERT_EQ(variants.status, 200) << variants.body;
  const std::string variant = variants.Json()["data"][0]["id"];
  const std::string ingredient = Made("/ingredients", {{"name", "Salt"}, {"unit_id", unit_id_}});
  // Taken once the product, variant and ingredient exist, so the refused updates of these rows are
  // covered as well as the refused creations.
  const std::string stored = Stored();

  const auto invalid = [](const std::string& cause) { return EnvelopeError("310", cause); };
  const ordered_json product_body = {{"category_id", category_id_}, {"name", "Big"}};
  // The body is taken by value, so product_body stays unchanged and each case adds just the one
  // amount it is about.
  const auto with = [](ordered_json body, const std::string& key, const ordered_json& value) {
    body[key] = value;
    return body.dump();
  };
  // A numeric(10,2) column has eight digits before the point, so it ends at 99999999.99 and 1e8 is
  // the first whole amount outside it. Both signs are tried, and a nested amount is named by its
  // path, as in variants.price_modifier. Creations and updates are both listed because each
  // endpoint has to make the check itself.
  const std::vector<Refused> cases = {
      {"POST", "/products", with(product_body, "price", 1e8), "/errors/0",
       invalid("price must be less than 100000000")},
      {"POST", "/products", with(product_body, "cost", 123456789.5), "/errors/0",
       invalid("cost must be less than 100000000")},
      {"POST", "/products",
       with(product_body, "variants", {{{"name", "Huge"}, {"price_modifier", -1e8}}}), "/errors/0",
       invalid("variants.price_modifier must be greater than -100000000")},
      // Stored as 100000000.00 once rounded to cents.
      {"PUT", "/products/" + product, R"({"price": 99999999.995})", "/errors/0",
       invalid("price must be less than 100000000")},
      {"POST", "/products/" + product + "/variants", R"({"name": "XL", "cost": 1e8})", "/errors/0",
       invalid("cost must be less than 100000000")},
      {"PUT", "/product-variants/" + variant, R"({"price_modifier": 1e300})", "/errors/0",
       invalid("price_modifier must be less than 100000000")},
      {"POST", "/ingredients", with({{"name", "Sugar"}, {"unit_id", unit_id_}}, "stock", 1e8),
       "/errors/0", invalid("stock must be less than 100000000")},
      {"PUT", "/ingredients/" + ingredient,
       with({{"name", "Salt"}, {"unit_id", unit_id_}}, "cost", -1e8), "/errors/0",
       invalid("cost must be greater than -100000000")},
  };
  ExpectRefused(cases, [&](const Refused& c) { return Call(c.method, c.path, c.body); });
  // One comparison covers all the cases: neither a new row such as "Big" or "Sugar" nor a changed
  // amount may appear.
  EXPECT_EQ(Stored(), stored);
  EXPECT_TRUE(Logged("IngredientHandler::Update -> request validation failed"));

  // The largest amounts the columns hold are stored.
  HttpAnswer answer = Call("PUT", "/products/" + product, R"({"price": 99999999.99})");
  EXPECT_EQ(answer.status, 200) << answer.body;
  answer = Call(
      "PUT", "/ingredients/" + ingredient,
      ordered_json{
          {"name", "Salt"}, {"unit_id", unit_id_}, {"cost", 99999999.99}, {"stock", -99999999.99}}
          .dump());
  EXPECT_EQ(answer.status, 200) << answer.body;
  std::string changed = stored;
  // The expected text is the old snapshot with only the amounts edited, so the comparison also
  // shows that a PUT with just a price keeps the product's name and cost. The 9 is the length of
  // "Tea=1.00/", and the slash keeps the match from ending inside a longer number.
  changed.replace(changed.find("Tea=1.00/"), 9, "Tea=99999999.99/");
  // The 14 is the length of "Salt=0.00/0.00": the ingredient was made without cost or stock, and
  // both were stored as zero. If the text were not found, replace would throw and fail the test.
  changed.replace(changed.find("Salt=0.00/0.00"), 14, "Salt=99999999.99/-99999999.99");
  EXPECT_EQ(Stored(), changed);
}

TEST_F(StoredInputTest, ANulCharacterInABodyTextIsRefusedNamingItsField) {
  const std::string ingredient = Made("/ingredients", {{"name", "Salt"}, {"unit_id", unit_id_}});
  const std::string stored = Stored();
  const std::string outlet = tenant_.outlet_id.ToString();
  const auto binding = [](const std::string& cause) { return EnvelopeError("303", cause); };
  const std::vector<Refused> cases = {
      {"POST", "/units", R"({"name": "Box\u0000"})", "/errors/0",
       binding("json: NUL character in field CreateUnitRequest.name")},
      {"POST", "/categories", R"({"name": "Tea", "metadata": {"note": ["\u0000"]}})", "/errors/0",
       binding("json: NUL character in field CreateCategoryRequest.metadata")},
      {"POST", "/products",
       R"({"category_id": ")" + category_id_ +
           R"(", "name": "Tea", "variants": [{"name": "\u0000"}]})",
       "/errors/0", binding("json: NUL character in field CreateProductRequest.variants.name")},
      // Where an endpoint answers every unreadable body alike, so does it here.
      {"PUT", "/ingredients/" + ingredient, R"({"name": "\u0000", "unit_id": ")" + unit_id_ + "\"}",
       "/errors/0", binding("Invalid request body")},
      {"PUT", "/users/" + admin_.id.ToString(), R"({"name": "\u0000"})", "/error",
       "Invalid request body"},
      {"PUT", "/outlets/printer-setting/" + outlet, R"({"footer": "Bye\u0000"})", "/message",
       "json: NUL character in field UpdateOutletPrinterSettingsRequest.footer"},
  };
  ExpectRefused(cases, [&](const Refused& c) { return Call(c.method, c.path, c.body); });
  EXPECT_EQ(Stored(), stored);

  const HttpAnswer login =
      Send("POST", "/api/v1/auth/login",
           ordered_json{{"email", admin_.email + '\0'}, {"password", admin_.password}}.dump());
  EXPECT_EQ(login.status, 400) << login.body;
  EXPECT_EQ(login.Json()["message"], "Invalid request body");
}

TEST_F(StoredInputTest, ANulByteAfterTheBodyIsTrailingData) {
  const std::string stored = Stored();
  // The value {"name":"Box"} is 14 characters long, so the NUL after it stands in column 15. The
  // parser must see that byte as unexpected input and not as the end of the text.
  const std::string trailing =
      "parse error at line 1, column 15: syntax error while parsing value - invalid literal; "
      "last read: '<U+0000>'; expected end of input";
  // The s suffix is essential: it builds the string with its full length, whereas a plain literal
  // converted to std::string would stop at the first NUL and send a valid body.
  const std::vector<Refused> cases = {
      {"POST", "/units", "{\"name\":\"Box\"}\0 garbage"s, "/errors/0",
       EnvelopeError("303", trailing)},
      {"PUT", "/categories/" + category_id_, "{\"name\":\"Renamed\"}\0"s, "/errors/0",
       EnvelopeError("303", "Invalid request body")},
      {"POST", "/auth/login",
       ordered_json{{"email", admin_.email}, {"password", admin_.password}}.dump() + "\0"s,
       "/message", "Invalid request body"},
  };
  // Login takes no bearer token, so its case goes through Send directly.
  ExpectRefused(cases, [&](const Refused& c) {
    return c.path == "/auth/login" ? Send(c.method, "/api/v1" + c.path, c.body)
                                   : Call(c.method, c.path, c.body);
  });
  EXPECT_EQ(Stored(), stored);
}

TEST_F(StoredInputTest, ASearchThatIsNotUtf8TextIsRefused) {
  // The organization list is asked for with a superadmin's token, while the other lists use the
  // admin's.
  const testsupport::SeededUser root = testsupport::SeedUser(*db_, util::Uuid(), "superadmin");
  const std::string root_token = testsupport::Login(server_->Client(), root.email, root.password);
  const struct {
    std::string path;
    std::string token;
    std::string cause;
  } lists[] = {
      {"/units", token_, "Invalid search parameter"},
      {"/ingredients", token_, "Invalid search parameter"},
      {"/categories", token_, "invalid search"},
      {"/products", token_, "invalid search"},
      {"/outlets/list", token_, "invalid search"},
      {"/organizations", root_token, "invalid search"},
  };
  for (const auto& list : lists) {
    // A NUL alone and inside text, a byte that UTF-8 does not use, a Latin-1 é without its
    // continuation bytes, a two-byte sequence cut after its first byte, and an encoded surrogate
    // (U+D800).
    for (const char* search : {"%00", "a%00b", "%FF", "caf%E9", "%C3", "%ED%A0%80"}) {
      SCOPED_TRACE(list.path + "?search=" + search);
      const HttpAnswer answer =
          Send("GET", "/api/v1" + list.path + "?search=" + search, {}, Bearer(list.token));
      EXPECT_EQ(answer.status, 400) << answer.body;
      EXPECT_EQ(answer.Json(), testsupport::ErrorEnvelope("310", "request", list.cause));
    }
    // The same word in proper UTF-8 is accepted, so the refusals above are about the encoding and
    // not about non-ASCII letters.
    const HttpAnswer answer =
        Send("GET", "/api/v1" + list.path + "?search=caf%C3%A9", {}, Bearer(list.token));
    EXPECT_EQ(answer.status, 200) << list.path << " " << answer.body;
  }
  EXPECT_TRUE(Logged("UnitHandler::GetAll -> Invalid search parameter"));
}

}  // namespace
