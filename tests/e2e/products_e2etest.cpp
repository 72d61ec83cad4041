// The product endpoints against the real server and PostgreSQL: defaults,
// uniqueness (also under concurrent requests), creation with variants as one
// unit, update and delete rules, list filters and paging, organization scope.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "internal/db/statement.h"
#include "internal/util/time_util.h"
#include "tests/support/api_fixture.h"
#include "tests/support/api_test.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/concurrency.h"
#include "tests/support/envelopes.h"
#include "tests/support/long_texts.h"
#include "tests/support/test_env.h"

namespace {

using nlohmann::ordered_json;
using ::testing::UnorderedElementsAreArray;
using testsupport::Bearer;
using testsupport::HttpAnswer;
using testsupport::Names;
using testsupport::RequestError;
using testsupport::UniqueSuffix;

using Caller = testsupport::CatalogueCaller;

// Every test signs in an admin and builds its own products through Body and Created. Answers from
// the API are then compared with the tables, which StoredRow and Count read directly. Totals and
// whole lists can be asserted because the signed-in organization starts without products.
class ProductsTest : public testsupport::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // The base SetUp may have skipped or failed, and that only ends the base function. Signing in
    // would then use a database and server that may not be available.
    if (IsSkipped() || HasFatalFailure()) return;
    admin_ = SignIn("admin");
  }

  Caller SignIn(const std::string& role) const {
    return testsupport::SignInWithCategory(*db_, server_->Client(), role);
  }

  // The path is appended to the collection's address: "" means the collection itself, "/<id>" one
  // product, and "?..." a filtered list.
  static HttpAnswer Call(const Caller& caller, const std::string& method, const std::string& path,
                         const std::string& body = {}) {
    return Send(method, "/api/v1/products" + path, body, Bearer(caller.token));
  }
  HttpAnswer Call(const std::string& method, const std::string& path,
                  const std::string& body = {}) const {
    return Call(admin_, method, path, body);
  }
  static std::string Path(const util::Uuid& id) { return "/" + id.ToString(); }
  // Takes the id out of an answer, so the object returned by Created can be addressed directly.
  static std::string Path(const ordered_json& product) {
    std::string path = "/";
    path += product["id"].get<std::string>();
    return path;
  }

  // A create body in the caller's category with a unique name, plus fields.
  static ordered_json Body(const Caller& caller, ordered_json fields = ordered_json::object()) {
    ordered_json body = {{"category_id", caller.category_id.ToString()},
                         {"name", "Product " + UniqueSuffix()}};
    // Given fields replace the defaults of the same key. Tests rely on this to set a fixed name or
    // another organization's category, while bodies that don't care get a name that collides with
    // nothing.
    body.update(fields);
    return body;
  }
  ordered_json Body(ordered_json fields = ordered_json::object()) const {
    return Body(admin_, std::move(fields));
  }
  // Creates through the API; the answer must be 200.
  static ordered_json Created(const Caller& caller, const ordered_json& body) {
    const HttpAnswer answer = Call(caller, "POST", "", body.dump());
    // Non-fatal because the function returns a value; after a failed create the caller gets an
    // empty object.
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.status == 200 ? answer.Json()["data"] : ordered_json::object();
  }
  ordered_json Created(const ordered_json& body) const { return Created(admin_, body); }

  // The statement must return a row with a column called "count". A failed query gives -1, which
  // cannot be mistaken for an expected 0.
  std::int64_t Count(const std::string& sql, const db::Params& params) const {
    const util::Result<db::Rows> rows = db_->Exec(sql, params);
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    return rows.ok() ? (*rows)[0].Int("count") : -1;
  }
  // Counts over all organizations. Tests therefore use names with a unique suffix, and one name
  // used by two organizations counts as 2.
  std::int64_t ProductsNamed(const std::string& name) const {
    return Count("SELECT COUNT(*) AS count FROM products WHERE name = $1", {db::P(name)});
  }
  // The stored row as "name|sku|description|price|cost|business_type|printer_type|is_active|
  // metadata|category_id".
  std::string StoredRow(const std::string& id) const {
    // The nullable columns show "<null>" so that NULL and an empty string stay apart: an SKU never
    // sent reads "<null>", an SKU sent as "" leaves nothing between the bars. Without COALESCE a
    // single NULL would turn the whole concatenated row into NULL.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT name || '|' || COALESCE(sku, '<null>') || '|' || COALESCE(description, '<null>') "
        "|| '|' || price::text || '|' || cost::text || '|' || COALESCE(business_type, '<null>') "
        "|| '|' || COALESCE(printer_type, '<null>') || '|' || is_active::text || '|' || "
        "metadata::text || '|' || category_id::text AS row FROM products WHERE id = $1",
        {db::P(id)});
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }
  // For rows the tests write straight into the tables. A failed statement is a fatal failure that
  // ends this helper, but the test that called it runs on.
  void Exec(const std::string& sql, const db::Params& params) const {
    const util::Status done = db::ExecOnly(*db_, sql, params);
    ASSERT_TRUE(done.ok()) << done.error().message;
  }

  // Holds code 900 and the service's name around the cause, without the HTTP status, which tests
  // compare separately where it matters.
  static ordered_json ServiceError(const std::string& cause) {
    return testsupport::ErrorEnvelope("900", "product_service", cause);
  }

  Caller admin_;
};

TEST_F(ProductsTest, CreateFillsTheDefaults) {
  // is_active false and an empty business type are overruled; stock fields go nowhere.
  ordered_json body = Body({{"is_active", false},
                            {"business_type", ""},
                            {"initial_stock", 5},
                            {"reorder_level", 2},
                            {"create_inventory", true}});
  ordered_json product = Created(body);
  EXPECT_EQ(product["organization_id"], admin_.tenant.organization_id.ToString());
  EXPECT_EQ(product["category_id"], admin_.category_id.ToString());
  EXPECT_EQ(product["name"], body["name"]);
  EXPECT_EQ(product["sku"], nullptr);
  EXPECT_EQ(product["description"], nullptr);
  EXPECT_EQ(product["image_url"], nullptr);
  EXPECT_EQ(product["price"], 0);
  EXPECT_EQ(product["cost"], 0);
  EXPECT_EQ(product["business_type"], "restaurant");
  EXPECT_EQ(product["printer_type"], "kitchen");
  EXPECT_EQ(product["metadata"], ordered_json::object());
  EXPECT_EQ(product["is_active"], true);
  // A product without variants has no such key at all, not an empty array; the paging test depends
  // on the same difference.
  EXPECT_FALSE(product.contains("variants"));
  // The row confirms the defaults in storage and not just in the answer: SKU and description are
  // NULL, the amounts are 0.00, and is_active is true although false was sent.
  EXPECT_EQ(StoredRow(product["id"]), body["name"].get<std::string>() +
                                          "|<null>|<null>|0.00|0.00|restaurant|kitchen|true|{}|" +
                                          admin_.category_id.ToString());
  EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM inventory WHERE product_id = $1",
                  {db::P(product["id"].get<std::string>())}),
            0);
  // Reading the product back gives exactly the object that the create answered.
  EXPECT_EQ(Call("GET", Path(product)).Json()["data"], product);

  // Without business_type; every other field as sent.
  body = Body({{"sku", "LAT-1"},
               {"description", "Milk coffee"},
               {"price", 12.5},
               {"cost", 4.25},
               {"image_url", "https://img.example/latte.png"},
               {"printer_type", "bar"},
               {"metadata", {{"station", 2}}}});
  product = Created(body);
  EXPECT_EQ(product["business_type"], "restaurant");
  EXPECT_EQ(product["printer_type"], "bar");
  EXPECT_EQ(product["price"], 12.5);
  EXPECT_EQ(product["cost"], 4.25);
  EXPECT_EQ(StoredRow(product["id"]),
            body["name"].get<std::string>() +
                "|LAT-1|Milk coffee|12.50|4.25|restaurant|bar|true|{\"station\": 2}|" +
                admin_.category_id.ToString());

  // An empty SKU is stored empty and is not unique.
  const ordered_json first = Created(Body({{"sku", ""}}));
  const ordered_json second = Created(Body({{"sku", ""}, {"business_type", "cafe"}}));
  EXPECT_EQ(first["sku"], "");
  EXPECT_EQ(second["business_type"], "cafe");
  // Limited to this organization because others may hold empty SKUs too. The count of 2 shows that
  // two products can share an empty SKU, where a filled one would be refused.
  EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM products WHERE organization_id = $1 AND sku = ''",
                  {db::P(admin_.tenant.organization_id)}),
            2);
}

TEST_F(ProductsTest, CreateRefusesBadBodies) {
  HttpAnswer answer = Call("POST", "", R"({"category_id": 5, "name": "x"})");
  EXPECT_EQ(answer.status, 400);
  // A wrongly typed field is reported with its name and the type expected, and category_id and
  // price show this for two different types.
  EXPECT_EQ(
      answer.Json(),
      RequestError("303",
                   "json: cannot unmarshal number into field CreateProductRequest.category_id "
                   "of type uuid"));
  answer = Call("POST", "", Body({{"price", "1"}}).dump());
  EXPECT_EQ(answer.Json(), RequestError("303",
                                        "json: cannot unmarshal string into field "
                                        "CreateProductRequest.price of type number"));
  // For a body that is no JSON, only the error code is compared and not the parser's wording.
  EXPECT_EQ(Call("POST", "", "{").Json()["errors"][0]["code"], "303");

  // The refused bodies below share this name, so the single count at the end covers all of them.
  const std::string name = "Refused " + UniqueSuffix();
  answer = Call("POST", "", Body({{"name", name}, {"price", -1}}).dump());
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.Json(), RequestError("310", "price must be non-negative"));
  // Written out without Body, which would add a category_id.
  answer = Call("POST", "", ordered_json{{"name", name}}.dump());
  EXPECT_EQ(answer.Json(), RequestError("303", "category_id is required"));
  answer =
      Call("POST", "", Body({{"name", name}, {"metadata", testsupport::OversizedObject()}}).dump());
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.Json(), RequestError("310", "metadata must be at most 16384 bytes of JSON"));
  // The bound holds for each variant's metadata as well, and the message says "variants.metadata"
  // to tell it from the product's own.
  answer =
      Call("POST", "",
           Body({{"name", name},
                 {"variants", {{{"name", "Big"}, {"metadata", testsupport::OversizedObject()}}}}})
               .dump());
  EXPECT_EQ(answer.Json(),
            RequestError("310", "variants.metadata must be at most 16384 bytes of JSON"));
  EXPECT_EQ(ProductsNamed(name), 0);
}

TEST_F(ProductsTest, SkuAndNameAreUniqueWithinTheOrganizationOnly) {
  const std::string sku = "SKU-" + UniqueSuffix();
  const std::string name = "Tea " + UniqueSuffix();
  Created(Body({{"sku", sku}, {"name", name}}));

  struct Case {
    ordered_json fields;
    std::string cause;
  };
  // Each case isolates one collision. The first gets a fresh name from Body, so only the SKU is
  // taken; the second changes the SKU, so only the name is; the third takes both to fix which of
  // them is reported.
  const Case refused[] = {
      {{{"sku", sku}}, "product with SKU '" + sku + "' already exists for this organization"},
      {{{"name", name}, {"sku", "other-" + sku}},
       "product with name '" + name + "' already exists for this organization"},
      // The SKU is checked first.
      {{{"name", name}, {"sku", sku}},
       "product with SKU '" + sku + "' already exists for this organization"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.fields.dump());
    const HttpAnswer answer = Call("POST", "", Body(c.fields).dump());
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), ServiceError(c.cause));
  }
  // The one row is the product created at the start; the refused requests added nothing.
  EXPECT_EQ(ProductsNamed(name), 1);

  // Names compare exactly; another organization may use both.
  Created(Body({{"name", "tea" + name.substr(3)}}));
  const Caller other = SignIn("admin");
  Created(other, Body(other, {{"sku", sku}, {"name", name}}));
  // Two rows carry the exact name: the first product and the other organization's. The lower-case
  // "tea" one is a different name to SQL's comparison and is not counted.
  EXPECT_EQ(ProductsNamed(name), 2);
}

// Each round races requests past the look-ups, so the unique indexes decide.
TEST_F(ProductsTest, ConcurrentCreatesSharingASkuOrNameStoreOneProduct) {
  constexpr int kRequests = 8;
  constexpr int kRounds = 3;
  // The same race is run for both unique fields, so each of the two indexes is put to the test
  // with its own message.
  for (const std::string key : {"sku", "name"}) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(key + " round " + std::to_string(round));
      const std::string shared = "Race " + UniqueSuffix();
      std::vector<ordered_json> bodies;
      for (int i = 0; i < kRequests; ++i) {
        // The other field differs in every request.
        ordered_json body = Body({{"sku", "sku-" + UniqueSuffix()}});
        // Overwrites only the contested field. With key "sku" the names from Body still differ,
        // and with key "name" the SKUs do, so a request can fail for one reason only.
        body[key] = shared;
        bodies.push_back(body);
      }
      // The bodies are finished beforehand, so the racing calls only pick theirs by index and send
      // it.
      const std::vector<HttpAnswer> answers = testsupport::SendAtOnce(
          kRequests, [&](int i) { return Call("POST", "", bodies[i].dump()); });

      const std::string cause =
          key == "sku" ? "product with SKU '" + shared + "' already exists for this organization"
                       : "product with name '" + shared + "' already exists for this organization";
      int created = 0;
      for (const HttpAnswer& answer : answers) {
        if (answer.status == 200) {
          ++created;
        } else {
          // Losing the race must look the same to the client as an ordinary duplicate, with the
          // message naming the field that collided.
          EXPECT_EQ(answer.status, 500);
          EXPECT_EQ(answer.Json(), ServiceError(cause));
        }
      }
      // One of the eight requests succeeds and seven are refused. The table is asked as well,
      // because a refused request could still have left a row.
      EXPECT_EQ(created, 1);
      // A column name cannot be a bound parameter, so key is joined into the statement; it comes
      // from the two literals in the outer loop. The value itself is bound.
      EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM products WHERE organization_id = $1 AND " +
                          key + " = $2",
                      {db::P(admin_.tenant.organization_id), db::P(shared)}),
                1);
    }
  }
}

TEST_F(ProductsTest, VariantsAreCreatedWithTheProductOrNotAtAll) {
  const std::string small = "Small " + UniqueSuffix();
  const std::string large = "Large " + UniqueSuffix();
  // One variant leaves out cost and metadata to show their defaults, the other sends every amount.
  // The first also carries a random product_id, which must not win over the id of the product
  // being created.
  const ordered_json product = Created(Body({{"price", 10},
                                             {"variants",
                                              {{{"name", small},
                                                {"price_modifier", -1.5},
                                                {"product_id", util::Uuid::NewV4().ToString()}},
                                               {{"name", large},
                                                {"price_modifier", 2.25},
                                                {"cost", 3.1},
                                                {"metadata", {{"size", "L"}}}}}}}));
  // Fatal, because the next lines index both elements. Variants come back in the order they were
  // sent.
  ASSERT_EQ(product["variants"].size(), 2u);
  const ordered_json& first = product["variants"][0];
  const ordered_json& second = product["variants"][1];
  EXPECT_EQ(first["name"], small);
  EXPECT_EQ(first["product_id"], product["id"]);  // the body's product_id is ignored
  EXPECT_EQ(first["price_modifier"], -1.5);
  EXPECT_EQ(first["cost"], 0);
  EXPECT_EQ(first["metadata"], ordered_json::object());
  EXPECT_EQ(second["name"], large);
  EXPECT_EQ(second["product_id"], product["id"]);
  EXPECT_EQ(second["price_modifier"], 2.25);
  EXPECT_EQ(second["cost"], 3.1);
  EXPECT_EQ(second["metadata"], (ordered_json{{"size", "L"}}));
  // Compares the stored text, so exactly one row may match: the small variant with -1.50 and 0.00.
  // The large one holds 2.25 and 3.10.
  EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM product_variants WHERE product_id = $1 AND "
                  "price_modifier::text = '-1.50' AND cost::text = '0.00'",
                  {db::P(product["id"].get<std::string>())}),
            1);
  EXPECT_EQ(Call("GET", Path(product)).Json()["data"], product);

  // A repeated variant name fails the whole create: no product, no variant.
  const std::string name = "Duplicated " + UniqueSuffix();
  const std::string again = "Again " + UniqueSuffix();
  // The repeated name comes third, after two variants that are fine by themselves. The product and
  // those two must therefore vanish along with the failing one for the counts below to be 0.
  const HttpAnswer answer = Call(
      "POST", "",
      Body({{"name", name},
            {"variants", {{{"name", again}}, {{"name", "Other " + again}}, {{"name", again}}}}})
          .dump());
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(),
            ServiceError("variant with name '" + again + "' already exists for this product"));
  EXPECT_EQ(ProductsNamed(name), 0);
  // Searched by name, since a refused create answers no product id to look for.
  EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM product_variants WHERE name IN ($1, $2)",
                  {db::P(again), db::P("Other " + again)}),
            0);
}

TEST_F(ProductsTest, AProductIsCreatedWithAtMost200Variants) {
  // Builds "Size 1" up to "Size <count>". The names differ, so a long list can be refused for its
  // length alone and not for a duplicate.
  const auto variants = [](int count) {
    ordered_json list = ordered_json::array();
    for (int i = 1; i <= count; ++i) list.push_back({{"name", "Size " + std::to_string(i)}});
    return list;
  };
  const std::string refused_name = "Overfull " + UniqueSuffix();
  // 201 is the first count over the limit; the refusal must come without leaving the product
  // behind.
  const HttpAnswer refused =
      Call("POST", "", Body({{"name", refused_name}, {"variants", variants(201)}}).dump());
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.Json(), RequestError("310", "a product has at most 200 variants"));
  EXPECT_EQ(ProductsNamed(refused_name), 0);

  const ordered_json full = Created(Body({{"variants", variants(200)}}));
  ASSERT_EQ(full["variants"].size(), 200u);
  // Index 199 holds the 200th name, so the order sent is kept over the full length.
  EXPECT_EQ(full["variants"][199]["name"], "Size 200");
  EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM product_variants WHERE product_id = $1",
                  {db::P(full["id"].get<std::string>())}),
            200);
}

TEST_F(ProductsTest, TheCategoryMustBeOneOfTheCallersOrganization) {
  const Caller other = SignIn("admin");
  const std::string name = "Misfiled " + UniqueSuffix();
  const ordered_json refused = ServiceError("invalid category: record not found");
  // A random category and one of another organization must give the same answer, so the caller
  // cannot tell that the second one exists.
  for (const util::Uuid& category : {util::Uuid::NewV4(), other.category_id}) {
    SCOPED_TRACE(category.ToString());
    const HttpAnswer answer =
        Call("POST", "", Body({{"name", name}, {"category_id", category.ToString()}}).dump());
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), refused);
  }
  EXPECT_EQ(ProductsNamed(name), 0);

  const ordered_json product = Created(Body());
  const std::string stored = StoredRow(product["id"]);
  // Updating applies the same rule as creating. The stored row includes the category id, so the
  // comparison after the loop shows that the product was not moved.
  for (const util::Uuid& category : {util::Uuid::NewV4(), other.category_id}) {
    const HttpAnswer answer =
        Call("PUT", Path(product), ordered_json{{"category_id", category.ToString()}}.dump());
    EXPECT_EQ(answer.Json(), refused);
  }
  EXPECT_EQ(StoredRow(product["id"]), stored);

  // The counterpart to the refusals: a different category of the caller's own organization is
  // accepted, so the update is refused for ownership and not because a category is fixed.
  const util::Uuid own = testsupport::SeedCategory(*db_, admin_.tenant.organization_id);
  const HttpAnswer moved =
      Call("PUT", Path(product), ordered_json{{"category_id", own.ToString()}}.dump());
  ASSERT_EQ(moved.status, 200) << moved.body;
  EXPECT_EQ(moved.Json()["data"]["category_id"], own.ToString());
}

TEST_F(ProductsTest, UpdateChangesTheGivenFieldsOnly) {
  const std::string name = "Espresso " + UniqueSuffix();
  const std::string sku = "E-" + UniqueSuffix();
  const ordered_json product = Created(
      Body({{"name", name}, {"sku", sku}, {"price", 3}, {"metadata", {{"a", 1}, {"b", 1}}}}));
  const std::string path = Path(product);
  // Exists to be collided with: the table below tries to take its name and its SKU, "R-" followed
  // by the first product's.
  const ordered_json other = Created(Body({{"sku", "R-" + sku}}));

  // Its own name and SKU are no conflict.
  HttpAnswer answer = Call("PUT", path, ordered_json{{"name", name}, {"sku", sku}}.dump());
  ASSERT_EQ(answer.status, 200) << answer.body;
  // The update counts as a change even though name and SKU were already the same: updated_at must
  // move strictly forward.
  EXPECT_GT(util::ParseTimestamp(answer.Json()["data"]["updated_at"].get<std::string>()),
            util::ParseTimestamp(product["updated_at"].get<std::string>()));

  answer = Call("PUT", path, R"({"metadata": {"a": 2}})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  // Metadata is merged key by key. {"a": 1, "b": 1} updated with {"a": 2} gives {"a": 2, "b": 1}:
  // a is replaced and b is kept.
  EXPECT_EQ(answer.Json()["data"]["metadata"], (ordered_json{{"a", 2}, {"b", 1}}));

  // business_type is read but never changed by an update.
  answer = Call("PUT", path,
                R"({"price": 4.5, "cost": 1.25, "description": "Short", "is_active": false,
                    "business_type": "bar", "printer_type": "", "image_url": "u"})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ordered_json updated = answer.Json()["data"];
  EXPECT_EQ(updated["price"], 4.5);
  EXPECT_EQ(updated["cost"], 1.25);
  EXPECT_EQ(updated["is_active"], false);
  EXPECT_EQ(updated["business_type"], "restaurant");
  // An empty printer_type is taken as given here, with no default filled in.
  EXPECT_EQ(updated["printer_type"], "");
  EXPECT_EQ(updated["image_url"], "u");
  EXPECT_EQ(updated["created_at"], product["created_at"]);
  // Nothing between the two bars after "restaurant" is the empty printer_type. Name, SKU and
  // category were not in the last update and must read as before.
  EXPECT_EQ(StoredRow(product["id"]), name + "|" + sku +
                                          "|Short|4.50|1.25|restaurant||false|{\"a\": 2, \"b\": "
                                          "1}|" +
                                          admin_.category_id.ToString());

  struct Case {
    std::string body;
    long status;
    ordered_json answer;
  };
  // Conflicts with another product come from the service with 500, and faulty bodies with 400.
  // reorder_level alone counts as no field at all, so that body is answered like an empty one. The
  // name " " shows that blanks do not make a name.
  const Case refused[] = {
      {ordered_json{{"name", other["name"]}}.dump(), 500,
       ServiceError("product with name '" + other["name"].get<std::string>() +
                    "' already exists for this organization")},
      {ordered_json{{"sku", "R-" + sku}}.dump(), 500,
       ServiceError("product with SKU 'R-" + sku + "' already exists for this organization")},
      {R"({"reorder_level": 5})", 400,
       RequestError("303", "at least one field must be provided for update")},
      {R"({"name": " "})", 400, RequestError("310", "name cannot be empty")},
      {R"({"cost": -1})", 400, RequestError("310", "cost must be non-negative")},
      {"", 400, RequestError("303", "Invalid request body")},
      {R"({"price": "4"})", 400, RequestError("303", "Invalid request body")},
      {ordered_json{{"metadata", testsupport::OversizedObject()}}.dump(), 400,
       RequestError("310", "metadata must be at most 16384 bytes of JSON")},
      // Each alone fits, but merged into what is stored (with a 10 KiB key
      // written first) the object would pass the bound.
      {ordered_json{{"metadata", {{"c", std::string(10 * 1024, 'y')}}}}.dump(), 400,
       RequestError("310", "metadata must be at most 16384 bytes of JSON")},
  };
  // Must run before the table, since its last case needs this key in storage: 10240 stored
  // characters and 10240 new ones make 20480, past the bound of 16384, though each request alone
  // is within it.
  ASSERT_EQ(
      Call("PUT", path, ordered_json{{"metadata", {{"big", std::string(10 * 1024, 'x')}}}}.dump())
          .status,
      200);
  // Taken after the large key was written and compared after the loop, so it covers all the
  // refused updates at once.
  const std::string with_big = StoredRow(product["id"]);
  for (const Case& c : refused) {
    SCOPED_TRACE(c.body);
    answer = Call("PUT", path, c.body);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.Json(), c.answer);
  }
  EXPECT_EQ(StoredRow(product["id"]), with_big);

  // An empty SKU is stored as given.
  answer = Call("PUT", path, R"({"sku": ""})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json()["data"]["sku"], "");
}

TEST_F(ProductsTest, DeleteIsRefusedWhileStockOrOrderItemsNameTheProduct) {
  // Three products separate the two reasons for refusal: one with stock only, one with order items
  // only, and one with both, which shows the reason named first.
  const ordered_json stocked = Created(Body());
  const ordered_json ordered = Created(Body());
  const ordered_json both = Created(Body());
  for (const ordered_json* product : {&stocked, &both}) {
    Exec("INSERT INTO inventory (outlet_id, product_id) VALUES ($1, $2)",
         {db::P(admin_.tenant.outlet_id), db::P((*product)["id"].get<std::string>())});
  }
  // Order items name a stored order.
  const util::Uuid order_id = util::Uuid::NewV4();
  // Written directly to the table with just the values the insert needs; the user id is random and
  // names nobody.
  Exec(
      "INSERT INTO orders (id, organization_id, outlet_id, user_id, order_number, order_type, "
      "subtotal, tax_amount, total_amount) VALUES ($1, $2, $3, $4, $5, 'dine_in', 1, 0, 1)",
      {db::P(order_id), db::P(admin_.tenant.organization_id), db::P(admin_.tenant.outlet_id),
       db::P(util::Uuid::NewV4()), db::P("Order " + UniqueSuffix())});
  for (const ordered_json* product : {&ordered, &both}) {
    Exec(
        "INSERT INTO order_items (order_id, product_id, quantity, unit_price, total_price) "
        "VALUES ($1, $2, 1, 1, 1)",
        {db::P(order_id), db::P((*product)["id"].get<std::string>())});
  }
  const std::string inventory =
      "cannot delete product: it has inventory records associated with it";
  const std::string items = "cannot delete product: it has order items associated with it";
  EXPECT_EQ(Call("DELETE", Path(stocked)).Json(), ServiceError(inventory));
  EXPECT_EQ(Call("DELETE", Path(ordered)).Json(), ServiceError(items));
  // With both kinds of record present the inventory is named, so it takes precedence over the
  // order items.
  EXPECT_EQ(Call("DELETE", Path(both)).Json(), ServiceError(inventory));
  // A refused delete must leave the product readable.
  for (const ordered_json* product : {&stocked, &ordered, &both}) {
    EXPECT_EQ(Call("GET", Path(*product)).status, 200);
  }

  // A free product goes; its variants stay.
  const ordered_json free = Created(Body({{"variants", {{{"name", "Hot"}}, {{"name", "Iced"}}}}}));
  HttpAnswer answer = Call("DELETE", Path(free));
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json(), (ordered_json{{"success", true},
                                         {"data", {{"message", "Product deleted successfully"}}},
                                         {"errors", nullptr}}));
  EXPECT_EQ(StoredRow(free["id"]), "<missing>");
  // Counted in the table by the deleted product's id, because the product can no longer be read
  // through the API.
  EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM product_variants WHERE product_id = $1",
                  {db::P(free["id"].get<std::string>())}),
            2);
  // Deleting again is no silent success: the product is reported as not found, with status 500.
  answer = Call("DELETE", Path(free));
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), ServiceError("product not found: record not found"));
}

TEST_F(ProductsTest, ListFiltersNarrowTheCallersProducts) {
  // With a second category in the same organization, the category filter has something of the
  // caller's own to leave out.
  const util::Uuid second_category = testsupport::SeedCategory(*db_, admin_.tenant.organization_id);
  Created(Body({{"name", "Green tea"}, {"sku", "XA1"}, {"price", 5}}));
  Created(Body({{"name", "Black coffee"},
                {"sku", "XB2"},
                {"price", 10},
                {"business_type", "cafe"},
                {"category_id", second_category.ToString()}}));
  const ordered_json cake =
      Created(Body({{"name", "Cake"}, {"description", "Lemon"}, {"price", 15}}));
  // Done by an update because a create overrules is_active false. It makes Cake the one inactive
  // product.
  ASSERT_EQ(Call("PUT", Path(cake), R"({"is_active": false})").status, 200);
  // Another organization's product never shows.
  const Caller other = SignIn("admin");
  // Shares name and SKU with one of the caller's products, so a filter that forgot the
  // organization would raise total_count.
  Created(other, Body(other, {{"name", "Green tea"}, {"sku", "XA1"}}));

  struct Case {
    std::string query;
    std::vector<std::string> names;
  };
  const std::vector<std::string> all = {"Green tea", "Black coffee", "Cake"};
  // The prices are 5, 10 and 15, and bounds are inclusive: min_price=10 keeps the coffee. A bound
  // of 10.001 rounded to cents would be 10.00 and wrongly keep it too. Values that cannot be read,
  // such as "abc", "yes" or "not-a-uuid", are ignored rather than refused, and so is
  // organization_id. Search ignores case and looks at name, SKU and description; "G%25tea" decodes
  // to "G%tea", where the percent sign stands for any text.
  const std::vector<Case> cases = {
      {"", all},
      {"category_id=" + admin_.category_id.ToString(), {"Green tea", "Cake"}},
      {"category_id=not-a-uuid", all},
      {"is_active=false", {"Cake"}},
      {"is_active=yes", all},
      {"min_price=10", {"Black coffee", "Cake"}},
      {"max_price=10", {"Green tea", "Black coffee"}},
      {"min_price=6&max_price=14.99", {"Black coffee"}},
      // Bounds are exact, not rounded to cents.
      {"min_price=10.001", {"Cake"}},
      {"min_price=9.999", {"Black coffee", "Cake"}},
      {"max_price=9.996", {"Green tea"}},
      {"max_price=10.009", {"Green tea", "Black coffee"}},
      {"min_price=10.004&max_price=10.004", {}},
      {"min_price=1e20", {}},
      {"max_price=1e20", all},
      {"min_price=abc", all},
      {"search=a1", {"Green tea"}},  // the SKU XA1
      {"search=LEMON", {"Cake"}},    // the description
      {"search=G%25tea", {"Green tea"}},
      {"search=", all},
      {"business_type=cafe", {"Black coffee"}},
      {"organization_id=" + other.tenant.organization_id.ToString(), all},
      {"is_active=true&category_id=" + admin_.category_id.ToString(), {"Green tea"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const HttpAnswer answer = Call("GET", "?" + c.query);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    // The order is left open here; the filters decide only which products appear.
    EXPECT_THAT(Names(data["products"]), UnorderedElementsAreArray(c.names));
    // total_count must follow the filters too, and not give the size of the whole catalogue.
    EXPECT_EQ(data["total_count"], c.names.size());
  }

  struct Refusal {
    std::string query;
    std::string cause;
  };
  // Unlike values that cannot be read, numbers that can be read but lie out of range are refused.
  // 101 is one past the highest limit, and page 0 is one below the first page.
  const Refusal refusals[] = {
      {"min_price=10&max_price=5", "min_price cannot be greater than max_price"},
      {"min_price=-1", "min_price must be non-negative"},
      {"max_price=-0.5", "max_price must be non-negative"},
      {"page=0", "page must be at least 1"},
      {"limit=101", "limit must be between 1 and 100"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.query);
    const HttpAnswer answer = Call("GET", "?" + r.query);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.Json(), RequestError("310", r.cause));
  }
}

TEST_F(ProductsTest, PagesKeepTheTotalAndCarryEachProductsVariants) {
  std::set<std::string> with_variants;
  for (int i = 0; i < 25; ++i) {
    ordered_json body = Body({{"name", "Item " + std::to_string(i)}});
    // True for i = 0, 5, 10, 15 and 20, so five of the 25 products have variants and the rest show
    // that none are attached to the wrong product.
    if (i % 5 == 0) body["variants"] = {{{"name", "Half"}}, {{"name", "Full"}}};
    const ordered_json product = Created(body);
    if (i % 5 == 0) with_variants.insert(product["id"]);
  }
  std::set<std::string> seen;
  // Goes one page past the end on purpose: page 4 is a success with no products, and it still
  // reports the same total and page count.
  for (int page = 1; page <= 4; ++page) {
    SCOPED_TRACE(page);
    const HttpAnswer answer = Call("GET", "?limit=10&page=" + std::to_string(page));
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    EXPECT_EQ(data["total_count"], 25);
    EXPECT_EQ(data["total_pages"], 3);
    EXPECT_EQ(data["page"], page);
    EXPECT_EQ(data["limit"], 10);
    // 25 products at 10 per page make pages of 10, 10 and 5, then nothing, which also gives the
    // total_pages of 3.
    const std::size_t expected = page < 3 ? 10 : page == 3 ? 5 : 0;
    ASSERT_EQ(data["products"].size(), expected);
    for (const ordered_json& product : data["products"]) {
      const std::string id = product["id"];
      // insert reports false for an id already in the set, so a product shown on two pages is
      // caught here.
      EXPECT_TRUE(seen.insert(id).second) << "repeated " << id;
      if (with_variants.count(id) != 0) {
        // Fatal because both variants are indexed next. Their order and product_id show that each
        // product on the page got its own.
        ASSERT_EQ(product["variants"].size(), 2u);
        EXPECT_EQ(product["variants"][0]["name"], "Half");
        EXPECT_EQ(product["variants"][1]["product_id"], id);
      } else {
        EXPECT_FALSE(product.contains("variants")) << id;
      }
    }
  }
  // With no id repeated, 25 distinct ones mean that the pages together skipped no product.
  EXPECT_EQ(seen.size(), 25u);
}

TEST_F(ProductsTest, AnotherOrganizationsProductAnswersLikeAnUnknownOne) {
  const Caller other = SignIn("admin");
  const ordered_json foreign = Created(other, Body(other, {{"sku", "F-" + UniqueSuffix()}}));
  const std::string stored = StoredRow(foreign["id"]);
  const std::string unknown = Path(util::Uuid::NewV4());
  const std::string update = ordered_json{{"name", "Taken over"}}.dump();

  struct Case {
    std::string method;
    std::string body;
  };
  // Reading, updating and deleting are each sent to the foreign product and to a random id. The
  // bodies must be identical, so the answers do not give away that the foreign product exists.
  for (const Case& c : {Case{"GET", ""}, Case{"PUT", update}, Case{"DELETE", ""}}) {
    SCOPED_TRACE(c.method);
    const HttpAnswer answer = Call(c.method, Path(foreign), c.body);
    const HttpAnswer missing = Call(c.method, unknown, c.body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.status, missing.status);
    EXPECT_EQ(answer.body, missing.body);
    // Equal answers alone could both be wrong, so the expected envelope is compared as well.
    EXPECT_EQ(answer.Json(), ServiceError("product not found: record not found"));
    // An id that is no UUID is answered differently, as an invalid request and not as a product
    // that was not found.
    EXPECT_EQ(Call(c.method, "/42", c.body).Json(), RequestError("310", "Invalid product ID"));
  }
  // Neither the update nor the delete reached the other organization's row, and its owner can
  // still read it.
  EXPECT_EQ(StoredRow(foreign["id"]), stored);
  EXPECT_EQ(Call(other, "GET", Path(foreign)).status, 200);
}

TEST_F(ProductsTest, OnlyAdminsAndManagersReachProducts) {
  const Caller manager = SignIn("manager");
  // A manager may list products even though the organization has none; the status is all that
  // counts here.
  EXPECT_EQ(Call(manager, "GET", "").status, 200);
  const Caller cashier = SignIn("cashier");
  const ordered_json product = Created(Body());
  for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
           {"POST", ""}, {"GET", ""}, {"GET", Path(product)}, {"DELETE", Path(product)}}) {
    SCOPED_TRACE(method + " " + path);
    // The body is a complete create in the cashier's own category, so nothing but the role can be
    // the reason for refusing the POST.
    const HttpAnswer answer = Call(cashier, method, path, Body(cashier).dump());
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(answer.Json()["message"], "Insufficient permissions");
  }
  // Sent without a token: a request with no user is 401, while a user with the wrong role gets the
  // 403 above.
  EXPECT_EQ(Send("GET", "/api/v1/products").status, 401);
}

}  // namespace
