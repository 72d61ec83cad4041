// The unit endpoints of an admin, inside the caller's organization, against
// the real server and PostgreSQL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/db/statement.h"
#include "internal/entities/unit.h"
#include "internal/util/time_util.h"
#include "tests/support/api_fixture.h"
#include "tests/support/api_test.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/envelopes.h"

namespace {

using nlohmann::ordered_json;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;
using testsupport::Bearer;
using testsupport::HttpAnswer;
using testsupport::SeededTenant;

// Gives each test a new organization and an admin token for it. Requests go through Call, while
// StoredRow and ForeignUnit use the database directly, so the tests can check what was really
// written and can set up rows that this admin's requests cannot reach.
class UnitsTest : public testsupport::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // The base SetUp may have skipped or failed, and returning from it does not stop this
    // function, so nothing below may run in that case.
    if (IsSkipped() || HasFatalFailure()) return;
    tenant_ = testsupport::SeedTenant(*db_);
    const testsupport::SeededUser admin =
        testsupport::SeedUser(*db_, tenant_.organization_id, "admin");
    token_ = testsupport::Login(server_->Client(), admin.email, admin.password);
  }

  HttpAnswer Call(const std::string& method, const std::string& path = {},
                  const std::string& body = {}) const {
    // The path is appended as it stands, so it can be "/" plus an id, a query such as "?page=2",
    // or empty for the collection.
    return Send(method, "/api/v1/units" + path, body, Bearer(token_));
  }

  // A unit made through the API; its answer's data.
  ordered_json Create(const ordered_json& body) const {
    // The status check is non-fatal because ASSERT macros cannot be used in a function that
    // returns a value. After a failure the caller gets an empty object.
    const HttpAnswer answer = Call("POST", "", body.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.status == 200 ? answer.Json()["data"] : ordered_json::object();
  }

  // A unit of another organization, straight into the database.
  entities::Unit ForeignUnit() const {
    // The API puts new units into the caller's own organization, so a foreign one has to be
    // seeded. Each call makes another tenant, which leaves tenant_ untouched.
    return testsupport::SeedUnit(db_, testsupport::SeedTenant(*db_).organization_id, "Foreign kg",
                                 "kg");
  }

  // The stored row as "name|abbreviation|outlet_id|is_active", or "<missing>".
  std::string StoredRow(const std::string& id) const {
    // Joining with || gives NULL as soon as one part is NULL, so the nullable columns are replaced
    // by "<null>" first. That also keeps NULL apart from an empty text. The query is not limited
    // to an organization, so it can read foreign units too.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT name || '|' || COALESCE(abbreviation, '<null>') || '|' || "
        "COALESCE(outlet_id::text, '<null>') || '|' || is_active::text AS row "
        "FROM units WHERE id = $1",
        {db::P(id)});
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }

  // Keeps the order of the answer, which the paging test relies on.
  static std::vector<std::string> Names(const ordered_json& units) {
    std::vector<std::string> names;
    for (const ordered_json& unit : units) names.push_back(unit["name"]);
    return names;
  }

  // The whole envelope and not just its error, so the tests also pin the fields around it.
  static ordered_json Failure(const std::string& code, const std::string& cause) {
    return testsupport::ErrorEnvelope(code, "request", cause);
  }

  SeededTenant tenant_;
  std::string token_;
};

TEST_F(UnitsTest, EveryEndpointAnswersInItsShape) {
  // The body's organization is replaced by the caller's.
  const std::string elsewhere = testsupport::SeedTenant(*db_).organization_id.ToString();
  HttpAnswer answer = Call("POST", "",
                           ordered_json{{"organization_id", elsewhere},
                                        {"outlet_id", tenant_.outlet_id.ToString()},
                                        {"name", "Kilogram"},
                                        {"abbreviation", "kg"},
                                        {"is_active", true}}
                               .dump());
  ASSERT_EQ(answer.status, 200) << answer.body;
  const ordered_json envelope = answer.Json();
  EXPECT_EQ(envelope["success"], true);
  EXPECT_EQ(envelope["errors"], nullptr);
  const ordered_json created = envelope["data"];
  std::vector<std::string> keys;
  // ordered_json keeps the fields in the order they were sent, and ElementsAreArray compares in
  // order, so a moved, missing or extra field fails here.
  for (const auto& [key, value] : created.items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAreArray({"id", "organization_id", "outlet_id", "name", "abbreviation",
                                      "is_active", "created_at", "updated_at"}));
  EXPECT_EQ(created["organization_id"], tenant_.organization_id.ToString());
  EXPECT_EQ(created["outlet_id"], tenant_.outlet_id.ToString());
  EXPECT_EQ(created["name"], "Kilogram");
  EXPECT_EQ(created["abbreviation"], "kg");
  EXPECT_EQ(created["is_active"], true);
  // A new unit carries one timestamp in both fields. The update below must move updated_at and
  // leave created_at alone.
  EXPECT_EQ(created["created_at"], created["updated_at"]);
  const std::string id = created["id"];
  EXPECT_EQ(StoredRow(id), "Kilogram|kg|" + tenant_.outlet_id.ToString() + "|true");

  answer = Call("GET", "/" + id);
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json()["data"], created);

  answer = Call("PUT", "/" + id, R"({"name": "Kilo", "abbreviation": "KG", "is_active": true})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const ordered_json updated = answer.Json()["data"];
  EXPECT_EQ(updated["name"], "Kilo");
  EXPECT_EQ(updated["abbreviation"], "KG");
  EXPECT_EQ(updated["created_at"], created["created_at"]);
  // Compared as points in time and not as text, and strictly: an update that kept the old time
  // would fail.
  EXPECT_GT(util::ParseTimestamp(updated["updated_at"].get<std::string>()),
            util::ParseTimestamp(created["updated_at"].get<std::string>()));
  // Reading the unit again shows that the PUT answered with what it stored.
  EXPECT_EQ(Call("GET", "/" + id).Json()["data"], updated);

  answer = Call("GET");
  ASSERT_EQ(answer.status, 200) << answer.body;
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments,
  // and ordered_json::array makes the one-element list an array beyond doubt.
  EXPECT_EQ(answer.Json(),
            (ordered_json{
                {"success", true},
                {"data",
                 {{"data", ordered_json::array({updated})},
                  {"pagination", {{"page", 1}, {"limit", 10}, {"total", 1}, {"total_pages", 1}}}}},
                {"errors", nullptr}}));

  answer = Call("DELETE", "/" + id);
  ASSERT_EQ(answer.status, 200) << answer.body;
  // The raw text is compared here, so field order and spacing count as well.
  EXPECT_EQ(answer.body,
            R"({"success":true,"data":{"message":"Unit deleted successfully"},"errors":null})");
  EXPECT_EQ(StoredRow(id), "<missing>");
  answer = Call("GET", "/" + id);
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.Json(), Failure("404", "Unit not found"));
  EXPECT_TRUE(Logged("UnitHandler::GetByID -> Failed to get unit from service"));
  // Deleting the unit a second time finds no row. Unlike GET, which answers 404 for the same id,
  // DELETE reports this as a 500 with the database layer's message.
  answer = Call("DELETE", "/" + id);
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), Failure("900", "sql: no rows in result set"));

  // An empty list is an empty array with zero pages.
  EXPECT_EQ(Call("GET").Json()["data"],
            (ordered_json{
                {"data", ordered_json::array()},
                {"pagination", {{"page", 1}, {"limit", 10}, {"total", 0}, {"total_pages", 0}}}}));
}

TEST_F(UnitsTest, AbsentFieldsAreStoredAsNullAndInactive) {
  // Only the name is sent. The answer shows null and not an empty text for the missing fields, and
  // the stored row agrees.
  const ordered_json created = Create({{"name", "Piece"}});
  EXPECT_EQ(created["is_active"], false);
  EXPECT_EQ(created["abbreviation"], nullptr);
  EXPECT_EQ(created["outlet_id"], nullptr);
  EXPECT_EQ(StoredRow(created["id"]), "Piece|<null>|<null>|false");
}

TEST_F(UnitsTest, UpdateReplacesEveryField) {
  const std::string id = Create({{"outlet_id", tenant_.outlet_id.ToString()},
                                 {"name", "Litre"},
                                 {"abbreviation", "l"},
                                 {"is_active", true}})["id"];

  // Only the name is sent to a unit that has every field filled. PUT does not merge: the
  // abbreviation and outlet become null and is_active falls back to false, so a client has to send
  // the full unit each time.
  HttpAnswer answer = Call("PUT", "/" + id, R"({"name": "Liter"})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const ordered_json updated = answer.Json()["data"];
  EXPECT_EQ(updated["name"], "Liter");
  EXPECT_EQ(updated["abbreviation"], nullptr);
  EXPECT_EQ(updated["outlet_id"], nullptr);
  EXPECT_EQ(updated["is_active"], false);
  EXPECT_EQ(StoredRow(id), "Liter|<null>|<null>|false");

  // Even the name: an empty body leaves it empty.
  answer = Call("PUT", "/" + id, "{}");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(StoredRow(id), "|<null>|<null>|false");
}

TEST_F(UnitsTest, RefusedRequestsChangeNothing) {
  // The unit is given a name, an abbreviation and an active flag, so a refused PUT that still
  // wrote would visibly replace or clear one of them.
  const std::string id =
      Create({{"name", "Cup"}, {"abbreviation", "c"}, {"is_active", true}})["id"];
  struct Case {
    std::string method;
    std::string path;
    std::string body;
    ordered_json answer;
  };
  // A malformed id gives code 310 and an unreadable body gives 303. POST says which field is wrong
  // and why, while PUT answers a wrong type and broken JSON with the same general text.
  const Case cases[] = {
      {"GET", "/42", "", Failure("310", "Invalid unit ID")},
      {"PUT", "/not-a-uuid", R"({"name": "x"})", Failure("310", "Invalid unit ID")},
      {"DELETE", "/123", "", Failure("310", "Invalid unit ID")},
      {"POST", "", R"({"name": 5})",
       Failure("303",
               "json: cannot unmarshal number into field CreateUnitRequest.name of type "
               "string")},
      {"POST", "", R"({"name": "Box", "outlet_id": "nope"})",
       Failure("303", "json: invalid UUID in field CreateUnitRequest.outlet_id")},
      {"POST", "", "[]", Failure("303", "json: cannot unmarshal array into CreateUnitRequest")},
      {"PUT", "/" + id, R"({"is_active": "yes"})", Failure("303", "Invalid request body")},
      {"PUT", "/" + id, "{", Failure("303", "Invalid request body")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path + " " + c.body);
    const HttpAnswer answer = Call(c.method, c.path, c.body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.Json(), c.answer);
  }
  // Read from the database, so it does not depend on the endpoints under test.
  EXPECT_EQ(StoredRow(id), "Cup|c|<null>|true");
  // The count is still the one unit made above, so none of the three refused POSTs created a row.
  EXPECT_EQ(Call("GET").Json()["data"]["pagination"]["total"], 1);
  EXPECT_TRUE(Logged("UnitHandler::Create -> request binding failed"));
  EXPECT_TRUE(Logged("UnitHandler::Update -> Invalid unit ID"));
}

TEST_F(UnitsTest, ListPagingIsSettledAndNonIntegersAreRefused) {
  Create({{"name", "Only"}});
  // The page and limit are those expected in the answer after the server has settled them, not
  // those sent. They are not looked at when a refusal is given.
  struct Case {
    std::string query;
    int page;
    int limit;
    std::string refusal;  // empty when the list answers
  };
  // Integers out of range are corrected: page 0 or -4 becomes 1, limit 500 is cut to 100, and
  // limit 0 or -1 becomes the default 10. "%2B2" is an encoded "+2" and reads as 2. Only an absent
  // parameter gets its default, so "?page=" and "?page" are refused like any text that is not an
  // integer. With both wrong, the page is named, so it is checked first.
  const Case cases[] = {
      {"", 1, 10, ""},
      {"?page=0&limit=500", 1, 100, ""},
      {"?page=-4&limit=-1", 1, 10, ""},
      {"?limit=0", 1, 10, ""},
      {"?page=%2B2&limit=100", 2, 100, ""},
      {"?page=99999999999&limit=99999999999", 2147483647, 100, ""},  // saturated, then settled
      {"?page=x", 0, 0, "Invalid page parameter"},
      {"?page=", 0, 0, "Invalid page parameter"},
      {"?page", 0, 0, "Invalid page parameter"},
      {"?page=1.5", 0, 0, "Invalid page parameter"},
      {"?page=1&limit=ten", 0, 0, "Invalid limit parameter"},
      {"?limit=", 0, 0, "Invalid limit parameter"},
      {"?page=x&limit=y", 0, 0, "Invalid page parameter"},
      {"?outlet_id=nope", 0, 0, "Invalid outlet ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const HttpAnswer answer = Call("GET", c.query);
    if (!c.refusal.empty()) {
      EXPECT_EQ(answer.status, 400);
      EXPECT_EQ(answer.Json(), Failure("310", c.refusal));
      // A refused list has no pagination to check.
      continue;
    }
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json pagination = answer.Json()["data"]["pagination"];
    EXPECT_EQ(pagination["page"], c.page);
    EXPECT_EQ(pagination["limit"], c.limit);
    // The total counts the whole list and not the page: pages 2 and 2147483647 lie beyond the
    // single unit and still report 1.
    EXPECT_EQ(pagination["total"], 1);
  }
  EXPECT_TRUE(Logged("UnitHandler::GetAll -> Invalid page parameter"));
  EXPECT_TRUE(Logged("UnitHandler::GetAll -> Invalid limit parameter"));
  EXPECT_TRUE(Logged("UnitHandler::GetAll -> Invalid outlet ID"));
}

TEST_F(UnitsTest, ListPagesNewestFirstWithTotals) {
  std::vector<std::string> newest_first;
  // The units are made one after another, so the last one is the newest and each name goes to the
  // front of the expected list. An order by name would not pass, since "Unit 9" sorts after "Unit
  // 25".
  for (int i = 1; i <= 25; ++i) {
    const std::string name = "Unit " + std::to_string(i);
    Create({{"name", name}});
    newest_first.insert(newest_first.begin(), name);
  }
  std::vector<std::string> paged;
  // With 10 to a page, 25 units fill two pages and leave 5 for the third, hence three pages in
  // total.
  for (const int page : {1, 2, 3}) {
    const ordered_json data = Call("GET", "?limit=10&page=" + std::to_string(page)).Json()["data"];
    EXPECT_EQ(data["pagination"],
              (ordered_json{{"page", page}, {"limit", 10}, {"total", 25}, {"total_pages", 3}}));
    for (const std::string& name : Names(data["data"])) paged.push_back(name);
  }
  // The pages are joined before comparing, so a unit repeated or lost at a page boundary shows up
  // as well as a wrong order.
  EXPECT_EQ(paged, newest_first);

  // Page 4 would start after the 30th unit. It is an empty page and not an error, and it keeps the
  // true totals.
  const ordered_json beyond = Call("GET", "?limit=10&page=4").Json()["data"];
  EXPECT_EQ(beyond["data"], ordered_json::array());
  EXPECT_EQ(beyond["pagination"]["total"], 25);
  EXPECT_EQ(beyond["pagination"]["total_pages"], 3);
}

TEST_F(UnitsTest, SearchAndOutletNarrowTheList) {
  const std::string outlet = tenant_.outlet_id.ToString();
  // The units differ in where a search can match: Kilogram has "kg" only in its abbreviation, and
  // Sack 25KG only in its name. Two of the five belong to the outlet.
  Create({{"name", "Kilogram"}, {"abbreviation", "kg"}});
  Create({{"name", "Sack 25KG"}, {"outlet_id", outlet}});
  Create({{"name", "Gram"}, {"abbreviation", "g"}, {"outlet_id", outlet}});
  Create({{"name", "100% Box"}});
  Create({{"name", "Chef's cup"}});
  ForeignUnit();  // another organization's "Foreign kg" never shows

  struct Case {
    std::string query;
    std::vector<std::string> names;
  };
  // A search matches any part of the name or abbreviation, whatever the case. "k_" needs a k and
  // one more character, which "Ki" and "KG" have, and "1_0" matches the "100" of "100% Box".
  // Outlet and search must both hold, so "kg" within the outlet leaves out Kilogram. An unknown
  // outlet gives an empty list and not a refusal.
  const std::vector<Case> cases = {
      {"search=KG", {"Kilogram", "Sack 25KG"}},
      {"search=gram", {"Kilogram", "Gram"}},
      {"search=G", {"Kilogram", "Sack 25KG", "Gram"}},  // abbreviation g counts
      // "%" and "_" keep their pattern meaning.
      {"search=%25", {"Kilogram", "Sack 25KG", "Gram", "100% Box", "Chef's cup"}},
      {"search=k_", {"Kilogram", "Sack 25KG"}},
      {"search=1_0", {"100% Box"}},
      {"search=f's", {"Chef's cup"}},  // a quote is only text
      {"search='--", {}},
      {"search=", {"Kilogram", "Sack 25KG", "Gram", "100% Box", "Chef's cup"}},
      {"outlet_id=" + outlet, {"Sack 25KG", "Gram"}},
      {"outlet_id=" + outlet + "&search=kg", {"Sack 25KG"}},
      {"outlet_id=" + util::Uuid::NewV4().ToString(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const HttpAnswer answer = Call("GET", "?" + c.query);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    // The order does not matter here because the paging test covers it.
    EXPECT_THAT(Names(data["data"]), UnorderedElementsAreArray(c.names));
    // The total must count the narrowed list and not all the units of the organization.
    EXPECT_EQ(data["pagination"]["total"], c.names.size());
  }
}

TEST_F(UnitsTest, UnitsOfAnotherOrganizationAreLikeUnknownIds) {
  const entities::Unit foreign = ForeignUnit();
  const std::string id = foreign.id.ToString();
  // Read from the database, because this admin cannot see the unit through the API.
  const std::string stored = StoredRow(id);
  const std::string unknown = util::Uuid::NewV4().ToString();

  HttpAnswer answer = Call("GET", "/" + id);
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.Json(), Failure("404", "Unit not found"));
  // The two bodies must be identical, so the answer does not tell the caller that the id exists in
  // another organization.
  EXPECT_EQ(answer.body, Call("GET", "/" + unknown).body);

  // Changing a foreign unit finds no row within the caller's organization and so answers 500,
  // where GET answers 404. The body is sent with DELETE too, which lets both methods share the
  // loop.
  for (const char* method : {"PUT", "DELETE"}) {
    SCOPED_TRACE(method);
    answer = Call(method, "/" + id, R"({"name": "Taken over", "is_active": false})");
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), Failure("900", "sql: no rows in result set"));
    EXPECT_EQ(answer.body,
              Call(method, "/" + unknown, R"({"name": "Taken over", "is_active": false})").body);
  }
  // The status alone would not show whether the row was touched, so the name and flag are compared
  // with the earlier ones.
  EXPECT_EQ(StoredRow(id), stored);
  EXPECT_TRUE(Logged("UnitHandler::Update -> Failed to update unit from service"));
  EXPECT_TRUE(Logged("UnitHandler::Delete -> Failed to delete unit from service"));

  // The organization named in a list query does not widen it either.
  EXPECT_EQ(Call("GET", "?organization_id=" + foreign.organization_id.ToString())
                .Json()["data"]["pagination"]["total"],
            0);
}

TEST_F(UnitsTest, AnOutletOutsideTheOrganizationIsLikeAnUnknownOne) {
  const std::string id =
      Create({{"name", "Cup"}, {"outlet_id", tenant_.outlet_id.ToString()}})["id"];
  const std::string stored = StoredRow(id);
  // This outlet exists, so a check that only looked for the id among all outlets would accept it.
  // The organization has to be part of the check.
  const std::string foreign = testsupport::SeedTenant(*db_).outlet_id.ToString();
  const std::string unknown = util::Uuid::NewV4().ToString();
  const auto body = [](const std::string& outlet) {
    return ordered_json{{"name", "Mug"}, {"outlet_id", outlet}}.dump();
  };
  // The empty path stands for creating a unit and the other for updating the existing one, so both
  // ways of setting an outlet are covered.
  for (const std::string& path : {std::string(), "/" + id}) {
    const std::string method = path.empty() ? "POST" : "PUT";
    SCOPED_TRACE(method);
    const HttpAnswer answer = Call(method, path, body(foreign));
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), Failure("900", "outlet not found"));
    // The same text for a foreign and an unknown outlet keeps the existence of the foreign one
    // hidden.
    EXPECT_EQ(answer.body, Call(method, path, body(unknown)).body);
  }
  EXPECT_EQ(StoredRow(id), stored);
  // Each POST named a "Mug", and a total of 1 shows that none of them was stored.
  EXPECT_EQ(Call("GET").Json()["data"]["pagination"]["total"], 1);
}

TEST_F(UnitsTest, OnlyAdminsAndManagersGetIn) {
  const testsupport::SeededUser cashier =
      testsupport::SeedUser(*db_, tenant_.organization_id, "cashier");
  const std::string cashier_token =
      testsupport::Login(server_->Client(), cashier.email, cashier.password);
  // The cashier belongs to the same organization and has a valid token, so the role alone is the
  // reason for the 403.
  const HttpAnswer answer = Send("GET", "/api/v1/units", {}, Bearer(cashier_token));
  EXPECT_EQ(answer.status, 403);
  EXPECT_EQ(answer.Json()["message"], "Insufficient permissions");
  // No token is sent here, and the answer is 401 and not 403: the caller is unknown, not short of
  // rights.
  EXPECT_EQ(Send("POST", "/api/v1/units", R"({"name": "x"})").status, 401);

  const testsupport::SeededUser manager =
      testsupport::SeedUser(*db_, tenant_.organization_id, "manager");
  const std::string manager_token =
      testsupport::Login(server_->Client(), manager.email, manager.password);
  // The manager passes the same role check that turned the cashier away.
  EXPECT_EQ(Send("GET", "/api/v1/units", {}, Bearer(manager_token)).status, 200);
}

}  // namespace
