// The variant endpoints (/products/:id/variants and /product-variants/:id)
// against the real server and PostgreSQL: pricing stored as sent, names unique
// per product (also under concurrent requests), organization scope through the
// product.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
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
using testsupport::Bearer;
using testsupport::HttpAnswer;
using testsupport::RequestError;
using testsupport::Success;
using testsupport::UniqueSuffix;

// A well-formed UUID that is sent as a product id on purpose: the refusal table expects it to
// answer "product_id is required", not the not-found answer of a random id. NewProduct also
// returns it when a create failed.
constexpr const char* kZeroID = "00000000-0000-0000-0000-000000000000";

using Caller = testsupport::CatalogueCaller;

// Every test starts from a freshly signed-in admin and one new product without variants, which is
// what lets the tests compare whole lists and exact counts. Requests travel through Call to the
// HTTP API, while StoredRow and VariantsNamed read the tables directly, so an answer can be
// checked against what was really stored.
class ProductVariantsTest : public testsupport::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // A skip or fatal failure inside the base SetUp only returns from that function, so it must be
    // asked for here; otherwise the sign-in would run against a server and database that may not
    // be up.
    if (IsSkipped() || HasFatalFailure()) return;
    admin_ = SignIn("admin");
    product_ = NewProduct(admin_);
  }

  Caller SignIn(const std::string& role) const {
    return testsupport::SignInWithCategory(*db_, server_->Client(), role);
  }

  // Takes the caller explicitly so that a test can act as another role or organization; the
  // overload without a caller acts as admin_.
  static HttpAnswer Call(const Caller& caller, const std::string& method, const std::string& path,
                         const std::string& body = {}) {
    return Send(method, "/api/v1" + path, body, Bearer(caller.token));
  }
  HttpAnswer Call(const std::string& method, const std::string& path,
                  const std::string& body = {}) const {
    return Call(admin_, method, path, body);
  }
  static std::string VariantsOf(const std::string& product_id) {
    return "/products/" + product_id + "/variants";
  }
  static std::string Variant(const std::string& id) { return "/product-variants/" + id; }

  // A product of the caller priced 10.00; answers its id.
  static std::string NewProduct(const Caller& caller) {
    const ordered_json body = {{"category_id", caller.category_id.ToString()},
                               {"name", "Product " + UniqueSuffix()},
                               {"price", 10}};
    const HttpAnswer answer = Call(caller, "POST", "/products", body.dump());
    // A function that returns a value cannot use the fatal ASSERT macros, so a failed create is
    // recorded here and the fallback id lets the test run on to its own checks.
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.status == 200 ? answer.Json()["data"]["id"].get<std::string>() : kZeroID;
  }
  // Creates through the API; the answer must be 200.
  static ordered_json Created(const Caller& caller, const std::string& product_id,
                              const ordered_json& body) {
    const HttpAnswer answer = Call(caller, "POST", VariantsOf(product_id), body.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.status == 200 ? answer.Json()["data"] : ordered_json::object();
  }
  ordered_json Created(const ordered_json& body) const { return Created(admin_, product_, body); }

  std::int64_t VariantsNamed(const std::string& product_id, const std::string& name) const {
    // Reads the table without any organization filter, so it also counts rows that the signed-in
    // caller could not see through the API.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT COUNT(*) AS count FROM product_variants WHERE product_id = $1 AND name = $2",
        {db::P(product_id), db::P(name)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    // A count cannot be negative, so -1 keeps a failed query from passing for an expected 0.
    return rows.ok() ? (*rows)[0].Int("count") : -1;
  }
  // The stored row as "product_id|name|price_modifier|cost|metadata".
  std::string StoredRow(const std::string& id) const {
    // Casting to text shows what the column really holds: a price_modifier sent as -1.5 reads
    // "-1.50", and metadata appears in the database's own spacing and key order. In SQL one NULL
    // operand makes the whole concatenation NULL, so this form suits rows whose five columns are
    // filled.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT product_id::text || '|' || name || '|' || price_modifier::text || '|' || "
        "cost::text || '|' || metadata::text AS row FROM product_variants WHERE id = $1",
        {db::P(id)});
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }

  // Covers the body alone. The HTTP status is not part of the envelope, so tests that depend on it
  // compare it separately.
  static ordered_json ServiceError(const std::string& cause) {
    return testsupport::ErrorEnvelope("900", "product_variant_service", cause);
  }

  Caller admin_;
  std::string product_;
};

TEST_F(ProductVariantsTest, CreateListGetUpdateAndDelete) {
  // The body's product_id is ignored: the path names the product.
  const ordered_json large = Created({{"name", "Large"},
                                      {"price_modifier", -1.5},
                                      {"cost", 0},
                                      {"metadata", {{"size", "L"}}},
                                      {"product_id", util::Uuid::NewV4().ToString()}});
  EXPECT_EQ(large["product_id"], product_);
  EXPECT_EQ(large["name"], "Large");
  EXPECT_EQ(large["price_modifier"], -1.5);
  EXPECT_EQ(large["cost"], 0);
  EXPECT_EQ(large["metadata"], (ordered_json{{"size", "L"}}));
  EXPECT_EQ(StoredRow(large["id"]), product_ + "|Large|-1.50|0.00|{\"size\": \"L\"}");
  const ordered_json small = Created({{"name", "Small"}, {"price_modifier", 0.75}, {"cost", 2.5}});
  // Metadata left out of the request becomes an empty object, not null.
  EXPECT_EQ(small["metadata"], ordered_json::object());
  EXPECT_EQ(StoredRow(small["id"]), product_ + "|Small|0.75|2.50|{}");

  // The comparison is exact: the list holds the very objects the creates answered, in creation
  // order, and the product's own read embeds the same list.
  EXPECT_EQ(Call("GET", VariantsOf(product_)).Json(), Success(ordered_json::array({large, small})));
  EXPECT_EQ(Call("GET", Variant(large["id"])).Json(), Success(large));
  EXPECT_EQ(Call("GET", "/products/" + product_).Json()["data"]["variants"],
            ordered_json::array({large, small}));

  // Only the cost given: the rest stays.
  HttpAnswer answer = Call("PUT", Variant(large["id"]), R"({"cost": 1.2})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ordered_json updated = answer.Json()["data"];
  EXPECT_EQ(updated["cost"], 1.2);
  EXPECT_EQ(updated["price_modifier"], -1.5);
  EXPECT_EQ(updated["name"], "Large");
  EXPECT_EQ(updated["created_at"], large["created_at"]);
  // The timestamps are parsed so that they compare as points in time and not as strings. The
  // update must move updated_at strictly forward while created_at stays.
  EXPECT_GT(util::ParseTimestamp(updated["updated_at"].get<std::string>()),
            util::ParseTimestamp(large["updated_at"].get<std::string>()));
  // Metadata is merged, not replaced: {"size": "L"} with {"b": 2} ends up holding both keys.
  // Sending the variant's own current name along shows that a variant does not collide with
  // itself.
  answer = Call("PUT", Variant(large["id"]), R"({"metadata": {"b": 2}, "name": "Large"})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(StoredRow(large["id"]), product_ + "|Large|-1.50|1.20|{\"b\": 2, \"size\": \"L\"}");
  // The answer is the stored row, in the key order every later read shows.
  EXPECT_EQ(answer.Json()["data"]["metadata"].dump(), R"({"b":2,"size":"L"})");
  EXPECT_EQ(answer.Json()["data"], Call("GET", Variant(large["id"])).Json()["data"]);

  answer = Call("DELETE", Variant(large["id"]));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.Json(), Success({{"message", "Product variant deleted successfully"}}));
  EXPECT_EQ(StoredRow(large["id"]), "<missing>");
  EXPECT_EQ(Call("GET", Variant(large["id"])).Json(),
            ServiceError("product variant not found: record not found"));
  EXPECT_EQ(Call("GET", VariantsOf(product_)).Json(), Success(ordered_json::array({small})));
}

TEST_F(ProductVariantsTest, NamesAreUniqueWithinOneProduct) {
  Created({{"name", "Large"}});
  const ordered_json small = Created({{"name", "Small"}});
  const ordered_json taken =
      ServiceError("variant with name 'Large' already exists for this product");
  HttpAnswer answer = Call("POST", VariantsOf(product_), R"({"name": "Large"})");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), taken);
  // Renaming runs into the same rule as creating and gives the same message.
  answer = Call("PUT", Variant(small["id"]), R"({"name": "Large"})");
  EXPECT_EQ(answer.Json(), taken);
  // The refused rename left the row as created. It also shows the stored defaults: price_modifier
  // and cost were never sent and read 0.00.
  EXPECT_EQ(StoredRow(small["id"]), product_ + "|Small|0.00|0.00|{}");
  EXPECT_EQ(VariantsNamed(product_, "Large"), 1);

  // A second product of the same organization may use the name again, so the name is unique per
  // product and not per organization.
  const std::string other = NewProduct(admin_);
  Created(admin_, other, {{"name", "Large"}});
  EXPECT_EQ(VariantsNamed(other, "Large"), 1);

  // Racing creates of one name: the unique index lets one through.
  constexpr int kRequests = 8;
  // One round might happen to run its requests one after another. Three rounds, each with a new
  // name, give them more chances to overlap.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::string name = "Rush " + std::to_string(round);
    const std::vector<HttpAnswer> answers = testsupport::SendAtOnce(kRequests, [&](int) {
      return Call("POST", VariantsOf(product_), ordered_json{{"name", name}}.dump());
    });
    int created = 0;
    for (const HttpAnswer& raced : answers) {
      if (raced.status == 200) {
        ++created;
      } else {
        // A request that loses the race must answer exactly like a plain duplicate, whether the
        // look-up or the index stopped it; a raw database error would fail here.
        EXPECT_EQ(raced.Json(),
                  ServiceError("variant with name '" + name + "' already exists for this product"));
      }
    }
    // Of the eight requests one succeeds and the other seven get the duplicate answer, and the
    // table must agree with the single success.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(VariantsNamed(product_, name), 1);
  }
}

TEST_F(ProductVariantsTest, AVariantIsRefusedOnAProductThatHas200) {
  // Filling up by SQL saves 198 requests. The API then adds two more, 198 + 2 = 200, so both sides
  // of the limit are tested through it: numbers 199 and 200 are accepted and number 201 is
  // refused.
  const util::Status filled =
      db::ExecOnly(*db_,
                   "INSERT INTO product_variants (product_id, name) "
                   "SELECT $1, 'Filler ' || n FROM generate_series(1, 198) AS n",
                   {db::P(product_)});
  ASSERT_TRUE(filled.ok()) << filled.error().message;
  Created({{"name", "Number 199"}});
  const ordered_json last = Created({{"name", "Number 200"}});

  const HttpAnswer refused = Call("POST", VariantsOf(product_), R"({"name": "Number 201"})");
  // The limit is reported as a bad request with code 310, unlike a duplicate name, which is a
  // service error with status 500.
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.Json(), RequestError("310", "a product has at most 200 variants"));
  EXPECT_EQ(VariantsNamed(product_, "Number 201"), 0);
  const ordered_json listed = Call("GET", VariantsOf(product_)).Json()["data"];
  // The list is not paged: all 200 variants arrive in one answer. The fatal form guards the index
  // below, where position 199 is the 200th and newest variant.
  ASSERT_EQ(listed.size(), 200u);
  EXPECT_EQ(listed[199], last);

  // A deleted variant makes room for one more.
  ASSERT_EQ(Call("DELETE", Variant(last["id"])).status, 200);
  Created({{"name", "Number 201"}});
}

// Each request's metadata is bounded, and so is what merges add up to.
TEST_F(ProductVariantsTest, MergedMetadataStaysWithinItsBound) {
  const std::string id = Created({{"name", "Merged"}})["id"];
  // Two such values decide the test. One of 10240 characters fits under the 16384-byte bound, but
  // keys a and b together carry 20480 characters and exceed it, so a check of the request body
  // alone would not be enough.
  const std::string ten_kib(10 * 1024, 'x');
  ASSERT_EQ(Call("PUT", Variant(id), ordered_json{{"metadata", {{"a", ten_kib}}}}.dump()).status,
            200);
  const std::string before = StoredRow(id);

  const HttpAnswer refused =
      Call("PUT", Variant(id), ordered_json{{"metadata", {{"b", ten_kib}}}}.dump());
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.Json(), RequestError("310", "metadata must be at most 16384 bytes of JSON"));
  // The whole row is compared, so the refused merge has neither added b nor lost a.
  EXPECT_EQ(StoredRow(id), before);
}

// One variant is stored first and its row remembered. After a series of refused requests the row
// and the product's list must be unchanged, which rules out partial effects of any of them.
TEST_F(ProductVariantsTest, RefusedRequestsChangeNothing) {
  const ordered_json variant = Created({{"name", "Regular"}});
  const std::string stored = StoredRow(variant["id"]);
  const std::string variants = VariantsOf(product_);
  const std::string path = Variant(variant["id"]);
  // The answer is the complete envelope, so code, entity and message are all compared, not just
  // the status.
  struct Case {
    std::string method;
    std::string path;
    std::string body;
    long status;
    ordered_json answer;
  };
  // Three kinds of refusal meet here. A path id that is no UUID and a body that fails validation
  // give 400, and an id that names nothing gives 500 from the service. Create and update differ: a
  // wrongly typed field is named in the answer to POST, while PUT says only "Invalid request
  // body"; a blank name is "required" on POST and "cannot be empty" on PUT. The name of 256
  // characters is one past the limit of 255.
  const Case cases[] = {
      {"POST", "/products/42/variants", R"({"name": "x"})", 400,
       RequestError("310", "Invalid product ID")},
      {"GET", "/products/42/variants", "", 400, RequestError("310", "Invalid product ID")},
      {"GET", "/product-variants/42", "", 400, RequestError("310", "Invalid product variant ID")},
      {"PUT", "/product-variants/42", R"({"name": "x"})", 400,
       RequestError("310", "Invalid product variant ID")},
      {"DELETE", "/product-variants/42", "", 400,
       RequestError("310", "Invalid product variant ID")},
      {"POST", variants, R"({"name": 5})", 400,
       RequestError("303",
                    "json: cannot unmarshal number into field CreateProductVariantRequest.name of "
                    "type string")},
      {"POST", variants, R"({"name": " "})", 400, RequestError("303", "name is required")},
      {"POST", variants, ordered_json{{"name", std::string(256, 'n')}}.dump(), 400,
       RequestError("310", "name must be between 1 and 255 characters")},
      {"POST", VariantsOf(kZeroID), R"({"name": "x"})", 400,
       RequestError("303", "product_id is required")},
      {"POST", VariantsOf(util::Uuid::NewV4().ToString()), R"({"name": "x"})", 500,
       ServiceError("invalid product: record not found")},
      {"PUT", path, "{}", 400,
       RequestError("303", "at least one field must be provided for update")},
      {"PUT", path, R"({"name": ""})", 400, RequestError("310", "name cannot be empty")},
      {"POST", variants,
       ordered_json{{"name", "x"}, {"metadata", testsupport::OversizedObject()}}.dump(), 400,
       RequestError("310", "metadata must be at most 16384 bytes of JSON")},
      {"PUT", path, ordered_json{{"metadata", testsupport::OversizedObject()}}.dump(), 400,
       RequestError("310", "metadata must be at most 16384 bytes of JSON")},
      {"PUT", path, "", 400, RequestError("303", "Invalid request body")},
      {"PUT", path, R"({"cost": "1"})", 400, RequestError("303", "Invalid request body")},
      {"PUT", Variant(util::Uuid::NewV4().ToString()), R"({"cost": 1})", 500,
       ServiceError("product variant not found: record not found")},
      {"DELETE", Variant(util::Uuid::NewV4().ToString()), "", 500,
       ServiceError("product variant not found: record not found")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path + " " + c.body);
    const HttpAnswer answer = Call(c.method, c.path, c.body);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.Json(), c.answer);
  }
  const HttpAnswer unreadable = Call("POST", variants, "{");
  EXPECT_EQ(unreadable.status, 400);
  // For a body that is not JSON only the code is compared; the wording of the parse error is left
  // open.
  EXPECT_EQ(unreadable.Json()["errors"][0]["code"], "303");
  EXPECT_EQ(StoredRow(variant["id"]), stored);
  // The list must hold exactly the one variant, which also shows that none of the refused creates
  // got through.
  EXPECT_EQ(Call("GET", VariantsOf(product_)).Json(), Success(ordered_json::array({variant})));
  // An unknown product has no variants.
  EXPECT_EQ(Call("GET", VariantsOf(util::Uuid::NewV4().ToString())).Json(),
            Success(ordered_json::array()));
}

// Each request is sent twice, once with the other organization's id and once with a random one.
// Status and body must match byte for byte, so the answer does not reveal that the foreign product
// or variant exists.
TEST_F(ProductVariantsTest, AnotherOrganizationsVariantsAnswerLikeUnknownOnes) {
  const Caller other = SignIn("admin");
  const std::string foreign_product = NewProduct(other);
  const ordered_json foreign = Created(other, foreign_product, {{"name", "Theirs"}});
  const std::string stored = StoredRow(foreign["id"]);
  const std::string unknown_product = util::Uuid::NewV4().ToString();
  const std::string unknown = util::Uuid::NewV4().ToString();

  struct Case {
    std::string method;
    std::string foreign_path;
    std::string unknown_path;
    std::string body;
  };
  const Case cases[] = {
      {"POST", VariantsOf(foreign_product), VariantsOf(unknown_product), R"({"name": "Ours"})"},
      {"GET", VariantsOf(foreign_product), VariantsOf(unknown_product), ""},
      {"GET", Variant(foreign["id"]), Variant(unknown), ""},
      {"PUT", Variant(foreign["id"]), Variant(unknown), R"({"name": "Ours", "cost": 9})"},
      {"DELETE", Variant(foreign["id"]), Variant(unknown), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.foreign_path);
    const HttpAnswer answer = Call(c.method, c.foreign_path, c.body);
    const HttpAnswer missing = Call(c.method, c.unknown_path, c.body);
    EXPECT_EQ(answer.status, missing.status);
    EXPECT_EQ(answer.body, missing.body);
  }
  // The loop would also pass if both answers were wrong in the same way, so the expected ones are
  // spelled out here. They differ by endpoint: creating and reading one variant report "not
  // found", while listing succeeds with an empty array.
  EXPECT_EQ(Call("POST", VariantsOf(foreign_product), R"({"name": "Ours"})").Json(),
            ServiceError("invalid product: record not found"));
  EXPECT_EQ(Call("GET", VariantsOf(foreign_product)).Json(), Success(ordered_json::array()));
  EXPECT_EQ(Call("GET", Variant(foreign["id"])).Json(),
            ServiceError("product variant not found: record not found"));
  EXPECT_EQ(StoredRow(foreign["id"]), stored);
  EXPECT_EQ(VariantsNamed(foreign_product, "Ours"), 0);
  // The owner still sees the variant unchanged, so the empty list above comes from the
  // organization scope and not from a lost row.
  EXPECT_EQ(Call(other, "GET", VariantsOf(foreign_product)).Json(),
            Success(ordered_json::array({foreign})));
}

TEST_F(ProductVariantsTest, OnlyAdminsAndManagersReachVariants) {
  const ordered_json variant = Created({{"name", "Regular"}});
  const Caller manager = SignIn("manager");
  // Only the status is compared, because the role is what matters: a list answers 200 even for a
  // product that the caller's organization does not own.
  EXPECT_EQ(Call(manager, "GET", VariantsOf(product_)).status, 200);
  const Caller cashier = SignIn("cashier");
  for (const auto& [method, path] :
       std::vector<std::pair<std::string, std::string>>{{"POST", VariantsOf(product_)},
                                                        {"GET", VariantsOf(product_)},
                                                        {"GET", Variant(variant["id"])},
                                                        {"PUT", Variant(variant["id"])},
                                                        {"DELETE", Variant(variant["id"])}}) {
    SCOPED_TRACE(method + " " + path);
    // The same body goes with every method. The 403 shows that the role is checked ahead of the
    // look-up, since a list for an unknown product would otherwise succeed.
    const HttpAnswer answer = Call(cashier, method, path, R"({"name": "Cashier's"})");
    EXPECT_EQ(answer.status, 403);
    EXPECT_EQ(answer.Json()["message"], "Insufficient permissions");
  }
  // Without a token the answer is 401, as opposed to 403 for a known user whose role is not
  // enough.
  EXPECT_EQ(Send("GET", "/api/v1" + Variant(variant["id"])).status, 401);
  EXPECT_EQ(StoredRow(variant["id"]), product_ + "|Regular|0.00|0.00|{}");
}

}  // namespace
