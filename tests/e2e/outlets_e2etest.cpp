// The outlet endpoints of an admin, inside the caller's organization, against
// the real server and PostgreSQL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/db/statement.h"
#include "internal/entities/outlet.h"
#include "internal/repository/outlet_repository.h"
#include "internal/util/time_util.h"
#include "tests/support/api_fixture.h"
#include "tests/support/api_test.h"
#include "tests/support/envelopes.h"
#include "tests/support/test_env.h"

namespace {

using nlohmann::ordered_json;
using ::testing::UnorderedElementsAreArray;
using testsupport::Bearer;
using testsupport::HttpAnswer;
using testsupport::SeededTenant;

// Each test starts with a tenant of its own and the bearer token of an admin in that organization.
// Requests go through the HTTP API with that token, while AddOutlet and StoredRow go straight to
// the database, so a test can prepare rows the API did not make and check what an update left
// behind rather than trust its answer.
class OutletsTest : public testsupport::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone, so the state
    // has to be checked here before db_ and server_ are used.
    if (IsSkipped() || HasFatalFailure()) return;
    tenant_ = testsupport::SeedTenant(*db_);
    // The admin belongs to the tenant's organization; every later request in a test is judged as
    // coming from there.
    const testsupport::SeededUser admin =
        testsupport::SeedUser(*db_, tenant_.organization_id, "admin");
    token_ = testsupport::Login(server_->Client(), admin.email, admin.password);
  }

  HttpAnswer Call(const std::string& method, const std::string& path,
                  const std::string& body = {}) const {
    // The path is appended as it stands, so it has to begin with a slash, bring its own query
    // string and already be URL-encoded.
    return Send(method, "/api/v1/outlets" + path, body, Bearer(token_));
  }
  static std::string Detail(const util::Uuid& id) { return "/detail/" + id.ToString(); }

  // One more outlet of the tenant, straight into the database.
  util::Uuid AddOutlet(const std::string& name, bool is_active = true) {
    repository::OutletRepositoryImpl outlets(std::make_shared<util::SystemClock>());
    const util::OrganizationScope scope(tenant_.organization_id);
    entities::Outlet outlet;
    outlet.name = name;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. The id is read from this same object after Create, for the status update
    // and for the caller.
    EXPECT_TRUE(outlets.Create(*db_, scope, outlet).ok());
    if (!is_active) {
      EXPECT_TRUE(outlets.UpdateActiveStatus(*db_, scope, outlet.id, false).ok());
    }
    return outlet.id;
  }
  // The stored row as "name|address|tax_rate|is_active".
  std::string StoredRow(const util::Uuid& id) {
    // COALESCE is needed because joining NULL with || would turn the whole text into NULL. The tax
    // rate shows the scale of its column, so 0 reads "0.0000". The query has no organization
    // filter, which lets the tests read another tenant's row too.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT name || '|' || COALESCE(address, '<null>') || '|' || tax_rate::text || '|' || "
        "is_active::text AS row FROM outlets WHERE id = $1",
        {db::P(id)});
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }
  static std::vector<std::string> Names(const ordered_json& outlets) {
    std::vector<std::string> names;
    // The order of the answer is kept here; the tests compare the names without regard to it.
    for (const ordered_json& outlet : outlets) names.push_back(outlet["name"]);
    return names;
  }
  // The service's own refusals. Where a test checks the status beside this envelope, it is 500,
  // against 400 for RequestError.
  static ordered_json ServiceError(const std::string& cause) {
    return testsupport::ErrorEnvelope("900", "outlet_service", cause);
  }
  static ordered_json RequestError(const std::string& cause) {
    return testsupport::ErrorEnvelope("310", "request", cause);
  }

  SeededTenant tenant_;
  std::string token_;
};

TEST_F(OutletsTest, ListShowsOnlyTheCallersOutlets) {
  testsupport::SeedTenant(*db_);  // another organization's outlet must not show
  // The seeded tenant already has one outlet, so this makes two.
  AddOutlet("Second");

  HttpAnswer answer = Call("GET", "/list");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ordered_json data = answer.Json()["data"];
  EXPECT_THAT(Names(data["outlets"]),
              UnorderedElementsAreArray({tenant_.outlet_name, std::string("Second")}));
  // With no query the defaults apply: page 1 and limit 10, and two rows fit on one page.
  EXPECT_EQ(data["total_count"], 2);
  EXPECT_EQ(data["page"], 1);
  EXPECT_EQ(data["limit"], 10);
  EXPECT_EQ(data["total_pages"], 1);
  EXPECT_EQ(data["outlets"][0]["business_type"], "restaurant");

  answer = Call("GET", "/list?limit=1&page=2");
  data = answer.Json()["data"];
  // Two outlets at one per page make two pages, and page 2 holds the one left over.
  EXPECT_EQ(data["outlets"].size(), 1u);
  EXPECT_EQ(data["total_pages"], 2);
  // Past the last page: no rows, the full count, and still at least one page.
  data = Call("GET", "/list?page=9").Json()["data"];
  EXPECT_TRUE(data["outlets"].empty());
  EXPECT_EQ(data["total_count"], 2);
  EXPECT_EQ(data["total_pages"], 1);

  // business_type is checked but does not narrow the list.
  answer = Call("GET", "/list?business_type=shop");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.Json(), RequestError("invalid business type"));
  EXPECT_EQ(Call("GET", "/list?business_type=cafe").Json()["data"]["total_count"], 2);
  // Both values lie just outside the accepted range: 101 is one above the highest limit, 0 one
  // below the first page.
  EXPECT_EQ(Call("GET", "/list?limit=101").Json(), RequestError("limit cannot exceed 100"));
  EXPECT_EQ(Call("GET", "/list?page=0").Json(), RequestError("page must be greater than 0"));
}

TEST_F(OutletsTest, SearchAndActiveFlagNarrowTheList) {
  // The names come in pairs that differ just where a LIKE wildcard would match: an unescaped "50%"
  // would also find "North 50 Percent", and an unescaped "h_s" would also find "southXside".
  AddOutlet("North 50% Off");
  AddOutlet("North 50 Percent");
  AddOutlet("south_side");
  AddOutlet("southXside");
  AddOutlet("Closed north", /*is_active=*/false);

  struct Case {
    std::string query;
    std::vector<std::string> names;
  };
  // The flag accepts 0 as false: the south outlets are active, so that search finds none, whereas
  // ignoring the flag would list two. A value such as "yes" is no error but leaves the flag unset,
  // so active and closed outlets both appear. The search ignores case.
  const std::vector<Case> cases = {
      {"search=NORTH", {"North 50% Off", "North 50 Percent", "Closed north"}},
      {"search=50%25", {"North 50% Off"}},  // % is literal
      {"search=h_s", {"south_side"}},       // _ is literal
      {"is_active=false", {"Closed north"}},
      {"is_active=0&search=south", {}},
      {"is_active=true&search=north", {"North 50% Off", "North 50 Percent"}},
      {"is_active=yes&search=north", {"North 50% Off", "North 50 Percent", "Closed north"}},
      {"search=",
       {tenant_.outlet_name, "North 50% Off", "North 50 Percent", "south_side", "southXside",
        "Closed north"}},  // empty means no search
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const HttpAnswer answer = Call("GET", "/list?" + c.query);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    EXPECT_THAT(Names(data["outlets"]), UnorderedElementsAreArray(c.names));
    // The count is taken after filtering: "search=NORTH" reports 3 although the tenant has 6
    // outlets. An empty result still reports one page.
    EXPECT_EQ(data["total_count"], c.names.size());
    EXPECT_EQ(data["total_pages"], 1);
  }
}

TEST_F(OutletsTest, GetAnswersTheOutletOfTheCallersOrganizationOnly) {
  HttpAnswer answer = Call("GET", Detail(tenant_.outlet_id));
  ASSERT_EQ(answer.status, 200) << answer.body;
  const ordered_json outlet = answer.Json()["data"];
  EXPECT_EQ(outlet["id"], tenant_.outlet_id.ToString());
  EXPECT_EQ(outlet["organization_id"], tenant_.organization_id.ToString());
  EXPECT_EQ(outlet["name"], tenant_.outlet_name);
  // A missing address is answered as an empty string, a missing phone number as null.
  EXPECT_EQ(outlet["address"], "");  // none stored
  EXPECT_EQ(outlet["phone_number"], nullptr);
  EXPECT_EQ(outlet["business_type"], "restaurant");
  EXPECT_EQ(outlet["currency"], "USD");
  EXPECT_EQ(outlet["tax_rate"], 0);
  EXPECT_EQ(outlet["is_active"], true);
  // The key is left out altogether, not sent as null.
  EXPECT_FALSE(outlet.contains("timezone"));

  const SeededTenant other = testsupport::SeedTenant(*db_);
  // This outlet exists, so its refusal differs from the "not found" that a random id gets below.
  // An id that is no UUID is refused as a bad request instead.
  answer = Call("GET", Detail(other.outlet_id));
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), ServiceError("outlet does not belong to the organization"));

  answer = Call("GET", Detail(util::Uuid::NewV4()));
  EXPECT_EQ(answer.Json(), ServiceError("outlet not found: record not found"));
  answer = Call("GET", "/detail/42");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.Json(), RequestError("Invalid outlet ID"));
}

TEST_F(OutletsTest, UpdateChangesOnlyTheGivenFields) {
  const std::string path = Detail(tenant_.outlet_id);
  const ordered_json original = Call("GET", path).Json()["data"];

  HttpAnswer answer = Call("PUT", path, R"({"is_active": false})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  ordered_json outlet = answer.Json()["data"];
  EXPECT_EQ(outlet["is_active"], false);
  EXPECT_EQ(outlet["name"], original["name"]);
  // The address is still NULL in the row although the API shows it as "". An update that wrote the
  // answered value back would show here as an empty part between the bars.
  EXPECT_EQ(StoredRow(tenant_.outlet_id), tenant_.outlet_name + "|<null>|0.0000|false");

  // An empty object changes nothing but the time stamp.
  answer = Call("PUT", path, "{}");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const ordered_json unchanged = answer.Json()["data"];
  EXPECT_EQ(unchanged["is_active"], false);
  // The stamps are parsed so that they compare as times, not as text. The comparison is strict, so
  // two updates in a row must get different stamps.
  EXPECT_GT(util::ParseTimestamp(unchanged["updated_at"].get<std::string>()),
            util::ParseTimestamp(outlet["updated_at"].get<std::string>()));
  EXPECT_EQ(unchanged["created_at"], original["created_at"]);
  EXPECT_EQ(StoredRow(tenant_.outlet_id), tenant_.outlet_name + "|<null>|0.0000|false");

  // The phone number is checked but outlets store none.
  answer = Call("PUT", path,
                R"({"name": "Renamed", "address": "Jl. Baru 2", "tax_rate": 0.0825,
                    "phone_number": "+628123456", "is_active": true})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  outlet = answer.Json()["data"];
  EXPECT_EQ(outlet["name"], "Renamed");
  EXPECT_EQ(outlet["address"], "Jl. Baru 2");
  EXPECT_DOUBLE_EQ(outlet["tax_rate"].get<double>(), 0.0825);
  EXPECT_EQ(outlet["phone_number"], nullptr);
  // The rate 0.0825 uses all four decimals that the stored text shows, so a rate rounded on its
  // way to the database would be noticed.
  EXPECT_EQ(StoredRow(tenant_.outlet_id), "Renamed|Jl. Baru 2|0.0825|true");
}

TEST_F(OutletsTest, RefusedUpdatesChangeNothing) {
  const std::string path = Detail(tenant_.outlet_id);
  // Taken before the first refused request, as the state that has to survive all of them.
  const std::string stored = StoredRow(tenant_.outlet_id);
  struct Case {
    std::string body;
    ordered_json answer;
  };
  // Each body breaks one rule. An empty body is refused, unlike the empty object "{}", which is a
  // valid update, and a tax rate sent as a string fails as a malformed body before its range
  // matters.
  const Case cases[] = {
      {R"({"tax_rate": 1.5})", RequestError("tax rate must be between 0 and 1")},
      {R"({"name": ""})", RequestError("name must be between 1 and 255 characters")},
      {R"({"phone_number": "0812"})", RequestError("invalid phone number format")},
      {"", RequestError("Invalid request body")},
      {R"({"tax_rate": "0.1"})", RequestError("Invalid request body")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const HttpAnswer answer = Call("PUT", path, c.body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.Json(), c.answer);
  }
  // One comparison after the loop covers all the cases, since a change made by any of them would
  // still show unless a later one undid it.
  EXPECT_EQ(StoredRow(tenant_.outlet_id), stored);

  const SeededTenant other = testsupport::SeedTenant(*db_);
  const std::string other_stored = StoredRow(other.outlet_id);
  // The body is valid by itself, so the refusal comes from whose outlet it is.
  const HttpAnswer answer = Call("PUT", Detail(other.outlet_id), R"({"name": "Taken over"})");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), ServiceError("outlet does not belong to the organization"));
  EXPECT_EQ(StoredRow(other.outlet_id), other_stored);

  EXPECT_EQ(Call("PUT", Detail(util::Uuid::NewV4()), R"({"name": "x"})").Json(),
            ServiceError("outlet not found: record not found"));
  EXPECT_EQ(Call("PUT", "/detail/nope", "{}").Json(), RequestError("Invalid outlet ID"));
}

// An organization the client names, in the query or the body, is never the
// one acted in: the caller's is.
TEST_F(OutletsTest, AnOrganizationTheClientNamesIsIgnored) {
  const SeededTenant other = testsupport::SeedTenant(*db_);
  const std::string foreign = other.organization_id.ToString();

  const ordered_json listed =
      Call("GET", "/list?organization_id=" + foreign).Json()["data"]["outlets"];
  // Had the query parameter been followed, the other tenant's outlet would be listed here.
  EXPECT_THAT(Names(listed), UnorderedElementsAreArray({tenant_.outlet_name}));

  const std::string other_stored = StoredRow(other.outlet_id);
  const HttpAnswer answer =
      Call("PUT", Detail(tenant_.outlet_id),
           R"({"name": "Still mine", "organization_id": ")" + foreign + R"("})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json()["data"]["organization_id"], tenant_.organization_id.ToString());
  // The owner is read from the table itself because StoredRow leaves that column out and the
  // answer alone would not prove what was stored.
  const util::Result<db::Rows> owner =
      db_->Exec("SELECT organization_id FROM outlets WHERE id = $1", {db::P(tenant_.outlet_id)});
  ASSERT_TRUE(owner.ok()) << owner.error().message;
  EXPECT_EQ((*owner)[0].Uuid("organization_id"), tenant_.organization_id);
  EXPECT_EQ(StoredRow(other.outlet_id), other_stored);
}

}  // namespace
