// The category endpoints of an admin, inside the caller's organization,
// against the real server and PostgreSQL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/statement.h"
#include "internal/entities/category.h"
#include "internal/repository/category_repository.h"
#include "internal/util/clock.h"
#include "internal/util/time_util.h"
#include "tests/support/api_fixture.h"
#include "tests/support/api_test.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/concurrency.h"
#include "tests/support/envelopes.h"
#include "tests/support/test_env.h"

namespace {

using nlohmann::ordered_json;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAreArray;
using testsupport::BackendPid;
using testsupport::Bearer;
using testsupport::HttpAnswer;
using testsupport::Names;
using testsupport::SeededTenant;
using testsupport::WaitForWaiters;

// A query value with every byte outside [A-Za-z0-9] percent-encoded.
std::string QueryValue(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // isalnum is only defined for values of unsigned char and EOF. A plain char may be negative
    // for bytes beyond ASCII, hence the cast here and again for the hex output.
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      out += c;
    } else {
      // Room for '%', two hex digits and the terminating null. For example "50%" becomes "50%25"
      // and a single quote becomes "%27".
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      out += escaped;
    }
  }
  return out;
}

// Each test works as the admin of a freshly seeded organization. Call and Created go through the
// API; Stored, StoredRow, CountNamed and AddProduct go around it to the database, so that an
// answer can be checked against what was really stored and rows can be set up for any
// organization.
class CategoriesTest : public testsupport::ApiTest {
 protected:
  // The base SetUp provides the database and the server, so it runs first. A skip or fatal failure
  // in it returns only from that function, which is why both are tested before anything is seeded.
  void SetUp() override {
    ApiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    tenant_ = testsupport::SeedTenant(*db_);
    token_ = AdminToken(tenant_);
  }

  // Seeds a new admin on every call and signs in as that user. It takes the tenant as a parameter
  // so that a test can also act for a second organization.
  std::string AdminToken(const SeededTenant& tenant) const {
    const testsupport::SeededUser admin =
        testsupport::SeedUser(*db_, tenant.organization_id, "admin");
    return testsupport::Login(server_->Client(), admin.email, admin.password);
  }

  HttpAnswer Call(const std::string& method, const std::string& path = "",
                  const std::string& body = {}) const {
    return CallAs(token_, method, path, body);
  }
  // Takes the token explicitly, for requests by another role or another organization. Call is the
  // same request with the fixture's own admin.
  static HttpAnswer CallAs(const std::string& token, const std::string& method,
                           const std::string& path, const std::string& body = {}) {
    return Send(method, "/api/v1/categories" + path, body, Bearer(token));
  }
  // Appended, not "/" + id: g++ 12 warns falsely (-Wrestrict) on that form.
  static std::string At(const util::Uuid& id) { return std::string("/").append(id.ToString()); }

  // Creates through the API and returns the new id.
  util::Uuid Created(const ordered_json& body) const {
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. A refused
    // create is reported with its body before the id is read from the answer.
    const HttpAnswer answer = Call("POST", "", body.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    return util::Uuid::ParseOrNil(answer.Json()["data"]["id"].get<std::string>());
  }
  // A category of any organization, straight into the database.
  util::Uuid Stored(const util::Uuid& organization_id, const std::string& name,
                    std::optional<std::string> description = std::nullopt) const {
    // Goes through the repository and not the API, so no token or role is involved. This is the
    // way to place a category in an organization the test's admin cannot reach.
    entities::Category category;
    category.name = name;
    category.description = std::move(description);
    EXPECT_TRUE(Categories().Create(*db_, util::OrganizationScope(organization_id), category).ok());
    return category.id;
  }
  // The product code files rows the same way: one row naming the category.
  void AddProduct(db::Executor& executor, const util::Uuid& category_id) const {
    // The executor is a parameter so that the insert can join a caller's open transaction, as the
    // test with the share lock needs. The random suffix keeps product names apart when several are
    // added.
    const util::Result<db::Rows> done = executor.Exec(
        "INSERT INTO products (organization_id, category_id, name, price) "
        "VALUES ($1, $2, $3, 1.50)",
        {db::P(tenant_.organization_id), db::P(category_id),
         db::P("Product " + testsupport::UniqueSuffix())});
    EXPECT_TRUE(done.ok()) << done.error().message;
  }
  // The stored row as "name|description|business_type|metadata|updated_at".
  std::string StoredRow(const util::Uuid& id) const {
    // In SQL, joining text with NULL gives NULL, so one empty column would blank the whole row
    // without COALESCE. The "<null>" marker also tells a NULL description from an empty one. As
    // updated_at is part of the text, two equal results mean that no update has touched the row's
    // time stamp.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT name || '|' || COALESCE(description, '<null>') || '|' || "
        "COALESCE(business_type, '<null>') || '|' || COALESCE(metadata::text, "
        "'<null>') || '|' || updated_at::text AS row FROM categories WHERE id = $1",
        {db::P(id)});
    // A failed query and an absent row give the same marker, which no stored row can produce,
    // since a real row has separators in it.
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }
  // Counts within the test's own organization, so equal names elsewhere do not matter. On a failed
  // query it returns -1, which matches no expected count.
  std::int64_t CountNamed(const std::string& name) const {
    const util::Result<std::int64_t> count = db::QueryCount(
        *db_, "SELECT COUNT(*) AS count FROM categories WHERE organization_id = $1 AND name = $2",
        {db::P(tenant_.organization_id), db::P(name)});
    EXPECT_TRUE(count.ok());
    return count.ok() ? *count : -1;
  }
  static repository::CategoryRepositoryImpl Categories() {
    return repository::CategoryRepositoryImpl(std::make_shared<util::SystemClock>());
  }
  // Failures in the service share one code and entity and differ only in their cause. They arrive
  // with status 500, also for a name already taken or an unknown id, while RequestError goes with
  // 400.
  static ordered_json ServiceError(const std::string& cause) {
    return testsupport::ErrorEnvelope("900", "category_service", cause);
  }
  static ordered_json RequestError(const std::string& code, const std::string& cause) {
    return testsupport::ErrorEnvelope(code, "request", cause);
  }
  static std::string Taken(const std::string& name) {
    return "category with name '" + name + "' already exists for this organization";
  }

  SeededTenant tenant_;
  std::string token_;
};

TEST_F(CategoriesTest, EachEndpointAnswersItsShape) {
  // business_type and metadata are checked, then set aside.
  HttpAnswer answer = Call("POST", "", R"({"name": "Tea", "description": "Hot drinks",
                                          "business_type": "cafe", "metadata": {"color": "red"}})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const ordered_json created = answer.Json();
  EXPECT_EQ(created["success"], true);
  EXPECT_EQ(created["errors"], nullptr);
  const ordered_json category = created["data"];
  std::vector<std::string> keys;
  for (const auto& item : category.items()) keys.push_back(item.key());
  // The order of the fields is checked too, because ordered_json keeps them as they were sent.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"id", "organization_id", "name", "description",
                                      "business_type", "metadata", "created_at", "updated_at"}));
  EXPECT_EQ(category["organization_id"], tenant_.organization_id.ToString());
  EXPECT_EQ(category["name"], "Tea");
  EXPECT_EQ(category["description"], "Hot drinks");
  // The request said "cafe" with a color, yet the answer says "restaurant" with empty metadata.
  // The row itself holds a sort_order that the API does not show, which is why StoredRow is
  // checked as well.
  EXPECT_EQ(category["business_type"], "restaurant");
  EXPECT_EQ(category["metadata"], ordered_json::object());
  EXPECT_EQ(category["created_at"], category["updated_at"]);
  const util::Uuid id = util::Uuid::ParseOrNil(category["id"].get<std::string>());
  const std::string stored = StoredRow(id);
  // Only the start is compared, as the text ends with updated_at, which differs on each run.
  EXPECT_THAT(stored, StartsWith("Tea|Hot drinks|restaurant|{\"sort_order\": 0}|"));

  answer = Call("GET", At(id));
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json(), created);

  // Only metadata: valid, and nothing changes but updated_at.
  answer = Call("PUT", At(id), R"({"metadata": {}})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ordered_json updated = answer.Json()["data"];
  EXPECT_EQ(updated["name"], "Tea");
  EXPECT_EQ(updated["description"], "Hot drinks");
  EXPECT_EQ(updated["created_at"], category["created_at"]);
  // Compared as times and not as text: as strings, a time ending in "00Z" would sort after one
  // ending in "00.5Z", because 'Z' comes after '.'.
  EXPECT_GT(util::ParseTimestamp(updated["updated_at"].get<std::string>()),
            util::ParseTimestamp(category["updated_at"].get<std::string>()));
  EXPECT_THAT(StoredRow(id), StartsWith("Tea|Hot drinks|restaurant|{\"sort_order\": 0}|"));
  // The visible columns were just shown to be the same, so a difference from the earlier text can
  // only come from updated_at.
  EXPECT_NE(StoredRow(id), stored);

  // An absent field keeps its value.
  answer = Call("PUT", At(id), R"({"name": "Green Tea", "business_type": "bar"})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  updated = answer.Json()["data"];
  EXPECT_EQ(updated["name"], "Green Tea");
  EXPECT_EQ(updated["description"], "Hot drinks");
  EXPECT_EQ(updated["business_type"], "restaurant");
  EXPECT_EQ(updated["metadata"], ordered_json::object());
  // An empty string is a value, not an absent field: it replaces the old description, and the row
  // then shows nothing between the two separators instead of "<null>".
  answer = Call("PUT", At(id), R"({"description": ""})");
  EXPECT_EQ(answer.Json()["data"]["description"], "");
  EXPECT_THAT(StoredRow(id), StartsWith("Green Tea||restaurant|{\"sort_order\": 0}|"));

  // Without a description: null.
  answer = Call("POST", "", R"({"name": "Juice"})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json()["data"]["description"], nullptr);

  answer = Call("GET");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const ordered_json list = answer.Json()["data"];
  // The order of the list is left open here; only its members count. Two rows with the default
  // limit of 10 make a single page.
  EXPECT_THAT(Names(list["categories"]), UnorderedElementsAreArray({"Green Tea", "Juice"}));
  EXPECT_EQ(list["total_count"], 2);
  EXPECT_EQ(list["page"], 1);
  EXPECT_EQ(list["limit"], 10);
  EXPECT_EQ(list["total_pages"], 1);

  answer = Call("DELETE", At(id));
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json(), (ordered_json{{"success", true},
                                         {"data", {{"message", "Category deleted successfully"}}},
                                         {"errors", nullptr}}));
  // The row is really gone and not just hidden from the API. The three calls after this show that
  // reading, deleting and renaming an id that no longer exists all give the same error.
  EXPECT_EQ(StoredRow(id), "<missing>");
  answer = Call("GET", At(id));
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), ServiceError("category not found: record not found"));
  EXPECT_EQ(Call("DELETE", At(id)).Json(), ServiceError("category not found: record not found"));
  EXPECT_EQ(Call("PUT", At(id), R"({"name": "x"})").Json(),
            ServiceError("category not found: record not found"));
}

TEST_F(CategoriesTest, RefusedRequestsAnswer400AndStoreNothing) {
  const util::Uuid id = Created({{"name", "Kept"}});
  // A copy of the row from before the refusals. The end of the test compares against it, so a
  // refused update that still wrote something would be noticed.
  const std::string stored = StoredRow(id);
  struct Case {
    std::string method;
    std::string path;
    std::string body;
    ordered_json answer;
  };
  const std::string kNotJson = "parse error at line 1, column 1: syntax error while parsing value";
  const std::vector<Case> cases = {
      {"GET", "/42", "", RequestError("310", "Invalid category ID")},
      {"PUT", "/not-a-uuid", R"({"name": "x"})", RequestError("310", "Invalid category ID")},
      {"DELETE", "/" + id.ToString() + "0", "", RequestError("310", "Invalid category ID")},
      // Create answers the decoder's text, update a fixed one.
      {"POST", "", R"({"name": 5})",
       RequestError("303",
                    "json: cannot unmarshal number into field CreateCategoryRequest.name of type "
                    "string")},
      {"POST", "", R"({"name": "x", "metadata": []})",
       RequestError("303",
                    "json: cannot unmarshal array into field CreateCategoryRequest.metadata of "
                    "type object")},
      {"POST", "", R"(["Tea"])",
       RequestError("303", "json: cannot unmarshal array into CreateCategoryRequest")},
      {"PUT", At(id), R"({"name": 5})", RequestError("303", "Invalid request body")},
      {"PUT", At(id), "{", RequestError("303", "Invalid request body")},
      {"POST", "", "{}", RequestError("303", "name is required")},
      {"POST", "", R"({"name": "Pub food", "business_type": "pub"})",
       RequestError("310", "invalid business_type")},
      {"POST", "", R"({"name": "Kept", "description": ")" + std::string(1001, 'd') + R"("})",
       RequestError("310", "description cannot exceed 1000 characters")},
      {"PUT", At(id), "{}", RequestError("303", "at least one field must be provided for update")},
      {"PUT", At(id), R"({"name": "  "})", RequestError("310", "name cannot be empty")},
      {"GET", "?limit=0", "", RequestError("310", "limit must be between 1 and 100")},
      {"GET", "?business_type=pub", "", RequestError("310", "invalid business_type")},
  };
  // One case creates "Kept" again with a description of 1001 characters. The answer is about the
  // length and not about the name being taken, so the request is validated before the name is
  // looked up.
  for (const Case& c : cases) {
    // The body is cut to 60 characters because one of them holds more than a thousand and would
    // flood the trace.
    SCOPED_TRACE(c.method + " " + c.path + " " + c.body.substr(0, 60));
    const HttpAnswer answer = Call(c.method, c.path, c.body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.Json(), c.answer);
  }
  // An empty create body is malformed JSON too.
  const HttpAnswer answer = Call("POST", "", "");
  EXPECT_EQ(answer.status, 400);
  EXPECT_THAT(answer.Json()["errors"][0]["cause"].get<std::string>(), StartsWith(kNotJson));
  // The parser's message quotes the bytes it choked on; invalid UTF-8 among
  // them must not cost the client the envelope.
  const HttpAnswer bad_text = Call("POST", "", "{\"name\": \"\xff\"}");
  EXPECT_EQ(bad_text.status, 400);
  // Checked before parsing, because an empty body is the failure in question here and Json() on it
  // would only give a less helpful message.
  ASSERT_FALSE(bad_text.body.empty());
  EXPECT_EQ(bad_text.Json()["errors"][0]["code"], "303");
  EXPECT_THAT(bad_text.Json()["errors"][0]["cause"].get<std::string>(), StartsWith("parse error"));

  EXPECT_EQ(StoredRow(id), stored);
  // The only category is still the one created at the start, so none of the refused creates left a
  // row behind.
  EXPECT_EQ(Call("GET").Json()["data"]["total_count"], 1);
}

TEST_F(CategoriesTest, NamesAreUniqueWithinOneOrganizationExactly) {
  const util::Uuid tea = Created({{"name", "Tea"}});
  HttpAnswer answer = Call("POST", "", R"({"name": "Tea"})");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), ServiceError(Taken("Tea")));
  // Letter case counts; another organization may use the name.
  const util::Uuid lower_tea = Created({{"name", "tea"}});
  // The other organization's "Tea" must be accepted. It also stays in the database during the
  // count at the end, which is still 1 because CountNamed looks only at the first organization.
  const SeededTenant other = testsupport::SeedTenant(*db_);
  answer = CallAs(AdminToken(other), "POST", "", R"({"name": "Tea"})");
  EXPECT_EQ(answer.status, 200) << answer.body;

  // Its own name is no clash; another category's name is.
  answer = Call("PUT", At(tea), R"({"name": "Tea", "description": "Leaves"})");
  EXPECT_EQ(answer.status, 200) << answer.body;
  const std::string stored = StoredRow(lower_tea);
  answer = Call("PUT", At(lower_tea), R"({"name": "Tea"})");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), ServiceError(Taken("Tea")));
  // The refused rename must leave the whole row as it was, including updated_at.
  EXPECT_EQ(StoredRow(lower_tea), stored);
  EXPECT_EQ(CountNamed("Tea"), 1);
}

// The name check and the write are separate statements: the unique index
// decides races, and the loser hears the same message as after the check.
TEST_F(CategoriesTest, RacingWritesOfOneNameLeaveOneHolder) {
  constexpr int kWriters = 8;
  // Runs the same write from eight clients at once and expects one success and seven refusals. The
  // index passed to the callback lets each client write to a row of its own. Which one wins is
  // left open; the count in the database confirms that there is only one holder of the name.
  const auto race = [&](const std::function<HttpAnswer(int)>& write) {
    int won = 0;
    for (const HttpAnswer& answer : testsupport::SendAtOnce(kWriters, write)) {
      if (answer.status == 200) {
        ++won;
      } else {
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(answer.Json(), ServiceError(Taken("Espresso")));
      }
    }
    EXPECT_EQ(won, 1);
    EXPECT_EQ(CountNamed("Espresso"), 1);
  };

  race([&](int) { return Call("POST", "", R"({"name": "Espresso"})"); });

  // Free the name again, then rename one category each to it at once.
  ASSERT_TRUE(db::ExecOnly(*db_, "DELETE FROM categories WHERE organization_id = $1",
                           {db::P(tenant_.organization_id)})
                  .ok());
  std::vector<util::Uuid> ids;
  // Stored directly, as "Cup 0" to "Cup 7", so that each client has its own category to rename. If
  // they all renamed the same one, they would not clash over the name, as a category may keep its
  // own.
  for (int i = 0; i < kWriters; ++i) {
    ids.push_back(Stored(tenant_.organization_id, "Cup " + std::to_string(i)));
  }
  race([&](int i) { return Call("PUT", At(ids[i]), R"({"name": "Espresso"})"); });
}

TEST_F(CategoriesTest, DeleteIsRefusedWhileProductsNameTheCategory) {
  const util::Uuid id = Created({{"name", "Mains"}});
  // Three products, so that the number in the message is seen to be a real count.
  for (int i = 0; i < 3; ++i) AddProduct(*db_, id);
  HttpAnswer answer = Call("DELETE", At(id));
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(),
            ServiceError("cannot delete category: it has 3 products associated with it"));
  EXPECT_NE(StoredRow(id), "<missing>");

  // With the products gone the same delete succeeds, which shows that they alone stood in its way.
  ASSERT_TRUE(db::ExecOnly(*db_, "DELETE FROM products WHERE category_id = $1", {db::P(id)}).ok());
  EXPECT_EQ(Call("DELETE", At(id)).status, 200);
  EXPECT_EQ(StoredRow(id), "<missing>");
}

// An uncommitted row holding the name passes the look-up unseen, so these
// writes reach the unique index, wait for it, and then fail there.
TEST_F(CategoriesTest, WritesThatMeetTheIndexHearTheSameMessage) {
  const util::Uuid cup = Stored(tenant_.organization_id, "Cup");
  // The answers and threads are declared outside the transaction because they outlive it: both
  // requests can finish only after it has ended.
  HttpAnswer created;
  HttpAnswer renamed;
  std::thread creator;
  std::thread renamer;
  const util::Status held = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    if (util::Status inserted =
            db::ExecOnly(tx, "INSERT INTO categories (organization_id, name) VALUES ($1, 'Latte')",
                         {db::P(tenant_.organization_id)});
        !inserted.ok()) {
      // Returning before any thread has started is the reason for the joinable() checks further
      // down.
      return inserted;
    }
    // Identifies the connection that holds the uncommitted row, so the test can ask the database
    // who is waiting for it instead of sleeping and hoping.
    const std::int64_t pid = BackendPid(tx);
    creator = std::thread([&] { created = Call("POST", "", R"({"name": "Latte"})"); });
    // The second request starts only after the first is known to be waiting, so a count of 1 and
    // then 2 proves that each has reached the index and is blocked there.
    EXPECT_TRUE(WaitForWaiters(*db_, pid, 1));
    renamer = std::thread([&] { renamed = Call("PUT", At(cup), R"({"name": "Latte"})"); });
    EXPECT_TRUE(WaitForWaiters(*db_, pid, 2));
    // Returning success commits the row, and only then do the waiting writes fail on the duplicate
    // name. After a rollback the name would be free and one of them could succeed.
    return util::Ok();
  });
  // Joining must come after the transaction, since joining inside it would wait for requests that
  // are themselves waiting for the commit. It must also come before the assertion below: leaving
  // the test with a running thread would end the whole process. After the join the answers can be
  // read without a race.
  if (creator.joinable()) creator.join();
  if (renamer.joinable()) renamer.join();
  ASSERT_TRUE(held.ok()) << held.error().message;
  for (const HttpAnswer* answer : {&created, &renamed}) {
    EXPECT_EQ(answer->status, 500);
    EXPECT_EQ(answer->Json(), ServiceError(Taken("Latte")));
  }
  // The single "Latte" is the row from the transaction, and "Cup" has kept its name, so neither
  // failed write left a trace.
  EXPECT_EQ(CountNamed("Latte"), 1);
  EXPECT_EQ(CountNamed("Cup"), 1);
}

// A product being filed under the category holds a share lock on it (as the
// product code does with ShareLockCategory); a delete arriving meanwhile waits
// and then counts that product.
TEST_F(CategoriesTest, DeleteWaitsForAProductBeingFiled) {
  const util::Uuid id = Created({{"name", "Desserts"}});
  HttpAnswer deleted;
  std::thread deleter;
  const util::Status filed = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    // The lock is taken before the delete is sent. In the other order the delete could finish
    // first, and there would be nothing left to lock.
    if (util::Status locked = Categories().ShareLockCategory(
            tx, util::OrganizationScope(tenant_.organization_id), id);
        !locked.ok()) {
      return locked;
    }
    const std::int64_t pid = BackendPid(tx);
    deleter = std::thread([&] { deleted = Call("DELETE", At(id)); });
    EXPECT_TRUE(WaitForWaiters(*db_, pid, 1)) << "the delete never waited for the share lock";
    // Inserted in the same transaction, only after the delete is seen waiting. The product is
    // invisible to others until the commit, so a delete that had counted before taking its lock
    // would have found none and gone ahead.
    AddProduct(tx, id);
    return util::Ok();
  });
  if (deleter.joinable()) deleter.join();
  ASSERT_TRUE(filed.ok()) << filed.error().message;
  // The count in the message is 1, the product committed while the delete was waiting.
  EXPECT_EQ(deleted.status, 500);
  EXPECT_EQ(deleted.Json(),
            ServiceError("cannot delete category: it has 1 products associated with it"));
  EXPECT_NE(StoredRow(id), "<missing>");
}

TEST_F(CategoriesTest, SearchMatchesNameOrDescriptionAsAPattern) {
  Stored(tenant_.organization_id, "Tea");
  Stored(tenant_.organization_id, "Coffee", "Great beans");
  Stored(tenant_.organization_id, "Juice", "Cold pressed");
  Stored(tenant_.organization_id, "50% Off");
  Stored(tenant_.organization_id, "Under_score");
  Stored(tenant_.organization_id, "UnderXscore");
  Stored(tenant_.organization_id, "O'Brien's");
  Stored(testsupport::SeedTenant(*db_).organization_id, "Tea");  // another organization's

  // The seven names of this organization. The other organization's "Tea" is left out on purpose:
  // if it leaked into a result, "Tea" would appear twice and the total would be one too high.
  const std::vector<std::string> all = {"Tea",         "Coffee",      "Juice",    "50% Off",
                                        "Under_score", "UnderXscore", "O'Brien's"};
  struct Case {
    std::string query;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"search=ea", {"Tea", "Coffee"}},
      {"search=EA", {"Tea", "Coffee"}},
      {"search=ea&business_type=restaurant", {"Tea", "Coffee"}},
      {"search=ea&business_type=cafe", {}},  // every category is stored as a restaurant
      {"search=pressed", {"Juice"}},
      {"search=", all},
      {"search=" + QueryValue("%"), all},  // % and _ keep their pattern meaning
      {"search=" + QueryValue("50%"), {"50% Off"}},
      {"search=" + QueryValue("r_sc"), {"Under_score", "UnderXscore"}},
      // Quotes and SQL are only text to match.
      {"search=" + QueryValue("'"), {"O'Brien's"}},
      {"search=" + QueryValue("n's"), {"O'Brien's"}},
      {"search=" + QueryValue("' OR '1'='1"), {}},
      {"search=" + QueryValue("x'); DROP TABLE categories; --"), {}},
      {"search=" + QueryValue("\\"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // Special characters have been encoded by QueryValue beforehand, so '%' or a quote reaches the
    // search as text instead of breaking up the URL. In "r_sc" the underscore stands for any one
    // character, so both "Under_score" and "UnderXscore" match.
    const HttpAnswer answer = Call("GET", "?" + c.query);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    EXPECT_THAT(Names(data["categories"]), UnorderedElementsAreArray(c.names));
    // The total can equal the number of names because seven rows fit within the default page of
    // 10.
    EXPECT_EQ(data["total_count"], c.names.size());
  }
  // Run after the searches that carry SQL text, this also shows that the table and its rows are
  // still there.
  EXPECT_EQ(Call("GET").Json()["data"]["total_count"], all.size());
}

TEST_F(CategoriesTest, PagesCountTheWholeMatch) {
  // With 25 rows, a limit of 10 gives pages of 10, 10 and 5, so three in all; a limit of 7 gives
  // three full pages and a fourth with 4 rows.
  for (int i = 0; i < 25; ++i) Stored(tenant_.organization_id, "Shelf " + std::to_string(i));
  struct Case {
    std::string query;
    std::size_t rows;
    int page;
    int limit;
    int total_pages;
  };
  const std::vector<Case> cases = {
      {"", 10, 1, 10, 3},
      {"limit=10&page=3", 5, 3, 10, 3},
      {"limit=10&page=4", 0, 4, 10, 3},
      {"page=abc&limit=x", 10, 1, 10, 3},  // not integers: the defaults
      {"limit=100", 25, 1, 100, 1},
      {"limit=7&page=2", 7, 2, 7, 4},
  };
  std::vector<std::string> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const HttpAnswer answer = Call("GET", "?" + c.query);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    EXPECT_EQ(data["categories"].size(), c.rows);
    // The total is that of the whole match, whichever page is asked for. Page 4 of 3 is therefore
    // an empty list with status 200 and the same total, not an error.
    EXPECT_EQ(data["total_count"], 25);
    EXPECT_EQ(data["page"], c.page);
    EXPECT_EQ(data["limit"], c.limit);
    EXPECT_EQ(data["total_pages"], c.total_pages);
  }
  // A number outside the range is refused, while text that is no number falls back to the default,
  // as the "page=abc" case above shows.
  EXPECT_EQ(Call("GET", "?limit=101").Json(),
            RequestError("310", "limit must be between 1 and 100"));
  EXPECT_EQ(Call("GET", "?page=0").Json(), RequestError("310", "page must be at least 1"));
  // No rows: no pages.
  const ordered_json empty = Call("GET", "?search=nothing-like-this").Json()["data"];
  EXPECT_EQ(empty["total_count"], 0);
  EXPECT_EQ(empty["total_pages"], 0);
}

TEST_F(CategoriesTest, AnotherOrganizationsCategoryIsAnsweredAsAnUnknownOne) {
  const SeededTenant other = testsupport::SeedTenant(*db_);
  const util::Uuid theirs = Stored(other.organization_id, "Theirs", "Not yours");
  const util::Uuid mine = Stored(tenant_.organization_id, "Mine");
  const std::string stored = StoredRow(theirs);
  // An id that exists nowhere, to serve as the yardstick for the other organization's category.
  const util::Uuid unknown = util::Uuid::NewV4();
  struct Case {
    std::string method;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"GET", ""}, {"PUT", R"({"name": "Taken over", "description": "x"})"}, {"DELETE", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const HttpAnswer answer = Call(c.method, At(theirs), c.body);
    const HttpAnswer missing = Call(c.method, At(unknown), c.body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.status, missing.status);
    // The bodies are compared as raw text. Any difference would tell a caller that the id exists
    // in some other organization.
    EXPECT_EQ(answer.body, missing.body);
    EXPECT_EQ(answer.Json(), ServiceError("category not found: record not found"));
  }
  // Checked after the update and the delete have both been tried, so one comparison covers the
  // two.
  EXPECT_EQ(StoredRow(theirs), stored);

  // The query's organization never widens the list.
  for (const std::string& organization : {other.organization_id.ToString(), std::string("nope")}) {
    SCOPED_TRACE(organization);
    const HttpAnswer answer = Call("GET", "?organization_id=" + organization);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    // The parameter is ignored whether it names a real organization or is not an id at all: the
    // list holds just the caller's own category, and the request is not refused either.
    EXPECT_EQ(Names(data["categories"]), std::vector<std::string>{"Mine"});
    EXPECT_EQ(data["categories"][0]["id"], mine.ToString());
    EXPECT_EQ(data["total_count"], 1);
  }
}

TEST_F(CategoriesTest, OnlyAdminsAndManagersGetIn) {
  const util::Uuid id = Stored(tenant_.organization_id, "Staff only");
  const std::string stored = StoredRow(id);
  // Both roles belong to the right organization and have valid tokens, so a 403 can only be due to
  // the role.
  for (const char* role : {"cashier", "waiter"}) {
    SCOPED_TRACE(role);
    const testsupport::SeededUser user = testsupport::SeedUser(*db_, tenant_.organization_id, role);
    const std::string token = testsupport::Login(server_->Client(), user.email, user.password);
    EXPECT_EQ(CallAs(token, "GET", "").status, 403);
    EXPECT_EQ(CallAs(token, "POST", "", R"({"name": "Sneaky"})").status, 403);
    EXPECT_EQ(CallAs(token, "PUT", At(id), R"({"name": "Sneaky"})").status, 403);
    EXPECT_EQ(CallAs(token, "DELETE", At(id)).status, 403);
  }
  // The status alone would not show a write that happened before the refusal, so the row and the
  // count are checked as well.
  EXPECT_EQ(StoredRow(id), stored);
  EXPECT_EQ(CountNamed("Sneaky"), 0);

  // The counterpart to the refusals: a manager of the same organization reads the same category,
  // which shows that the route and the id were good.
  const testsupport::SeededUser manager =
      testsupport::SeedUser(*db_, tenant_.organization_id, "manager");
  const std::string token = testsupport::Login(server_->Client(), manager.email, manager.password);
  const HttpAnswer answer = CallAs(token, "GET", At(id));
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json()["data"]["name"], "Staff only");
}

}  // namespace
