/*
 * Tests reading and writing an outlet's printer settings over HTTP, and what is stored for them. A
 * read fills the keys that have no stored value with defaults, and a write stores one row for each
 * key sent and answers the complete settings. Get and Put go through the running server, while
 * StoredRows, StoredOutlet and RenameOutlet use the database directly, so an answer can be held
 * against the rows behind it. Tests create their own tenants through NewTenant, which keeps their
 * row counts independent on the shared server.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/statement.h"
#include "internal/repository/outlet_repository.h"
#include "tests/support/api_fixture.h"
#include "tests/support/api_test.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/server_process.h"
#include "tests/support/test_env.h"

namespace {

using ::testing::StartsWith;
using testsupport::HttpAnswer;
using Json = nlohmann::ordered_json;

// An organization with its outlet and a signed-in user of it.
struct Tenant {
  testsupport::SeededTenant seeded;
  std::string token;
};

// One server for the whole suite; every test works in tenants of its own.
class PrinterSettingsTest : public testsupport::ApiTest {
 protected:
  // Seeds the organization and user in the database, then signs in through the server, so the
  // token is one the server issued for that role.
  Tenant NewTenant(const std::string& role = "admin") {
    Tenant tenant{testsupport::SeedTenant(*db_), {}};
    const auto user = testsupport::SeedUser(*db_, tenant.seeded.organization_id, role);
    tenant.token = testsupport::Login(server_->Client(), user.email, user.password);
    return tenant;
  }

  // Takes the id as text and not as a Uuid, so that malformed ids can be sent too.
  static std::string PathOf(const std::string& outlet_id) {
    return "/api/v1/outlets/printer-setting/" + outlet_id;
  }
  static HttpAnswer Get(const Tenant& caller, const std::string& outlet_id) {
    return server_->Client().Get(PathOf(outlet_id), testsupport::Bearer(caller.token));
  }
  // The body goes out as given, which lets tests send broken JSON; the shorter overload below
  // serializes a Json value for the tenant's own outlet.
  static HttpAnswer Put(const Tenant& caller, const std::string& outlet_id,
                        const std::string& body) {
    return server_->Client().Send("PUT", PathOf(outlet_id), body,
                                  testsupport::Bearer(caller.token));
  }
  static HttpAnswer Get(const Tenant& tenant) {
    return Get(tenant, tenant.seeded.outlet_id.ToString());
  }
  static HttpAnswer Put(const Tenant& tenant, const Json& body) {
    return Put(tenant, tenant.seeded.outlet_id.ToString(), body.dump());
  }

  // Counts the outlet's rows whatever their key, so an unwanted extra row shows up as well. A
  // failed query gives -1, which matches no expected count.
  std::int64_t StoredRows(const util::Uuid& outlet_id) {
    auto count = db::QueryCount(*db_, "SELECT COUNT(*) FROM outlet_settings WHERE outlet_id = $1",
                                {db::P(outlet_id)});
    EXPECT_TRUE(count.ok()) << count.error().message;
    return count.ok() ? *count : -1;
  }

  util::Result<entities::Outlet> StoredOutlet(const testsupport::SeededTenant& seeded) {
    return repository::OutletRepositoryImpl(std::make_shared<util::SystemClock>())
        .GetByID(*db_, util::OrganizationScope(seeded.organization_id), seeded.outlet_id);
  }

  // Changes the name on the outlet as loaded and writes the whole outlet back, so its other fields
  // keep their values. It returns void because ASSERT_ needs that; a failure leaves this helper
  // but not the calling test.
  void RenameOutlet(const testsupport::SeededTenant& seeded, const std::string& name) {
    repository::OutletRepositoryImpl outlets(std::make_shared<util::SystemClock>());
    const util::OrganizationScope scope(seeded.organization_id);
    auto outlet = outlets.GetByID(*db_, scope, seeded.outlet_id);
    ASSERT_TRUE(outlet.ok()) << outlet.error().message;
    outlet->name = name;
    ASSERT_TRUE(outlets.Update(*db_, scope, *outlet).ok());
  }

  // The settings of an outlet with nothing stored; the outlet's own name stands in for the receipt
  // name. ordered_json compares key order too, so the keys must stay in the order the server
  // answers them.
  static Json Defaults(const std::string& outlet_name) {
    return Json{{"outlet_name", outlet_name},
                {"address", ""},
                {"phone_number", ""},
                {"paper_size", "80mm"},
                {"footer", "Thank you for your purchase!"},
                {"footer_hashtag", "#ThankYou"}};
  }
  static Json Success(const Json& settings) { return Json{{"message", ""}, {"data", settings}}; }
};

TEST_F(PrinterSettingsTest, NewOutletReadsTheDefaults) {
  const Tenant tenant = NewTenant();
  const HttpAnswer answer = Get(tenant);
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json(), Success(Defaults(tenant.seeded.outlet_name)));
}

// Sends three of the six keys as a manager. The answer to the write and a separate read must both
// show them merged with the defaults.
TEST_F(PrinterSettingsTest, WrittenKeysReadBackAndTheRestKeepTheirDefaults) {
  const Tenant tenant = NewTenant("manager");
  Json want = Defaults(tenant.seeded.outlet_name);
  want["address"] = "Main St 1";
  want["paper_size"] = "58mm";
  want["footer"] = "";  // stored as sent, not replaced by the default

  const HttpAnswer written =
      Put(tenant, Json{{"address", "Main St 1"}, {"paper_size", "58mm"}, {"footer", ""}});
  EXPECT_EQ(written.status, 200) << written.body;
  EXPECT_EQ(written.Json(), Success(want));
  EXPECT_EQ(Get(tenant).Json(), Success(want));
  // One row each for address, paper size and footer. The empty footer counts as a stored value,
  // and the defaults in the answer are not written.
  EXPECT_EQ(StoredRows(tenant.seeded.outlet_id), 3);

  // An empty object writes nothing and answers what is stored.
  const HttpAnswer empty = Put(tenant, Json::object());
  EXPECT_EQ(empty.status, 200) << empty.body;
  EXPECT_EQ(empty.Json(), Success(want));
  EXPECT_EQ(StoredRows(tenant.seeded.outlet_id), 3);
}

TEST_F(PrinterSettingsTest, EmptyObjectOnANewOutletStoresNoRow) {
  const Tenant tenant = NewTenant();
  const HttpAnswer answer = Put(tenant, Json::object());
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json(), Success(Defaults(tenant.seeded.outlet_name)));
  EXPECT_EQ(StoredRows(tenant.seeded.outlet_id), 0);
}

// The default name is worked out at each read and not copied when the outlet is created, so a
// rename shows at once. After a name has been set, a second rename must not change it.
TEST_F(PrinterSettingsTest, DefaultOutletNameFollowsTheOutletUntilOneIsSet) {
  const Tenant tenant = NewTenant();
  RenameOutlet(tenant.seeded, "Renamed " + testsupport::UniqueSuffix());
  // The new name carries a random suffix, so it is read back from the database for the comparison.
  auto outlet = StoredOutlet(tenant.seeded);
  ASSERT_TRUE(outlet.ok());
  EXPECT_EQ(Get(tenant).Json()["data"]["outlet_name"], outlet->name);

  ASSERT_EQ(Put(tenant, Json{{"outlet_name", "On The Receipt"}}).status, 200);
  RenameOutlet(tenant.seeded, "Renamed Again " + testsupport::UniqueSuffix());
  EXPECT_EQ(Get(tenant).Json()["data"]["outlet_name"], "On The Receipt");
}

TEST_F(PrinterSettingsTest, UnknownAndOtherOrganizationsOutletsAnswerAlike) {
  const Tenant caller = NewTenant();
  const Tenant other = NewTenant();
  // Gives the other outlet a stored footer, so that a write reaching it would be visible as a
  // changed value or an additional row.
  ASSERT_EQ(Put(other, Json{{"footer", "Theirs"}}).status, 200);

  // The first id exists nowhere and the second belongs to the other organization. Both are held to
  // the same expected answers, so the caller cannot tell them apart.
  for (const util::Uuid& outlet_id : {util::Uuid::NewV4(), other.seeded.outlet_id}) {
    SCOPED_TRACE(outlet_id.ToString());
    const HttpAnswer read = Get(caller, outlet_id.ToString());
    EXPECT_EQ(read.status, 500);
    EXPECT_EQ(read.Json(), (Json{{"error", "Failed to get printer settings"},
                                 {"message", "outlet not found: record not found"},
                                 {"code", 0}}));

    const HttpAnswer written = Put(caller, outlet_id.ToString(), R"({"footer": "Mine"})");
    EXPECT_EQ(written.status, 500);
    EXPECT_EQ(written.Json(), (Json{{"error", "Failed to update printer settings"},
                                    {"message", "outlet not found: record not found"},
                                    {"code", 0}}));
  }
  EXPECT_EQ(StoredRows(other.seeded.outlet_id), 1);
  EXPECT_EQ(Get(other).Json()["data"]["footer"], "Theirs");
}

TEST_F(PrinterSettingsTest, BadOutletIdAndUnreadableBodiesAre400) {
  const Tenant tenant = NewTenant();
  const Json bad_id = {
      {"error", "Invalid outlet ID"}, {"message", "Outlet ID must be a valid UUID"}, {"code", 0}};
  for (const std::string& id : {std::string("not-a-uuid"), std::string("12345")}) {
    const HttpAnswer read = Get(tenant, id);
    EXPECT_EQ(read.status, 400);
    EXPECT_EQ(read.Json(), bad_id);
    // An empty object is a valid body, which leaves the id as the reason for the 400.
    const HttpAnswer written = Put(tenant, id, "{}");
    EXPECT_EQ(written.status, 400);
    EXPECT_EQ(written.Json(), bad_id);
  }

  struct Case {
    std::string body;
    std::string message_start;
  };
  // In order: no body, JSON cut off in the middle, an array where an object is expected, and a
  // field of the wrong type. The last one also carries a valid address, which must not be stored
  // on its own.
  const std::vector<Case> unreadable = {
      {"", "parse error at line 1, column 1"},
      {R"({"footer": )", "parse error"},
      {R"(["footer"])", "json: cannot unmarshal array into UpdateOutletPrinterSettingsRequest"},
      {R"({"address": "ok", "footer": 5})",
       "json: cannot unmarshal number into field UpdateOutletPrinterSettingsRequest.footer"},
  };
  const std::string outlet_id = tenant.seeded.outlet_id.ToString();
  for (const Case& c : unreadable) {
    SCOPED_TRACE(c.body);
    // The body is checked before the id.
    for (const std::string& id : {outlet_id, std::string("not-a-uuid")}) {
      const HttpAnswer answer = Put(tenant, id, c.body);
      EXPECT_EQ(answer.status, 400);
      const Json body = answer.Json();
      EXPECT_EQ(body["error"], "Invalid request body");
      // Compares just the beginning, since the parser's message goes on with details of the
      // position and input.
      EXPECT_THAT(body["message"].get<std::string>(), StartsWith(c.message_start));
      EXPECT_EQ(body["code"], 0);
      EXPECT_FALSE(body.contains("details"));
    }
  }
  EXPECT_EQ(StoredRows(tenant.seeded.outlet_id), 0);
}

// The cashier asks for the outlet of the same organization, so the role is what leads to 403. The
// request without a token gets 401.
TEST_F(PrinterSettingsTest, OnlyAdminsAndManagersReachTheSettings) {
  const Tenant cashier = NewTenant("cashier");
  EXPECT_EQ(Get(cashier).status, 403);
  EXPECT_EQ(Put(cashier, Json{{"footer", "x"}}).status, 403);
  EXPECT_EQ(server_->Client().Get(PathOf(cashier.seeded.outlet_id.ToString())).status, 401);
  EXPECT_EQ(StoredRows(cashier.seeded.outlet_id), 0);
}

TEST_F(PrinterSettingsTest, ConcurrentWritesOfOneKeyLeaveOneRow) {
  const Tenant tenant = NewTenant();
  constexpr int kWriters = 12;
  // Holds the threads until all twelve have arrived, so that their writes overlap as far as
  // possible.
  std::latch start(kWriters);
  // Sized in advance, and each thread writes just its own element, so no lock is needed; the
  // values are read after the joins.
  std::vector<long> statuses(kWriters);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([&, i] {
      const Json body = {{"footer_hashtag", "#tag" + std::to_string(i)}};
      start.arrive_and_wait();
      statuses[i] = Put(tenant, body).status;
    });
  }
  for (std::thread& writer : writers) writer.join();

  std::set<std::string> sent;
  for (int i = 0; i < kWriters; ++i) {
    EXPECT_EQ(statuses[i], 200);
    sent.insert("#tag" + std::to_string(i));
  }
  // Twelve writes of one key to an outlet that had no row must end in a single row, without any of
  // them failing on a duplicate.
  EXPECT_EQ(StoredRows(tenant.seeded.outlet_id), 1);
  // Which write comes last is not fixed, so any of the sent values is accepted, but not the
  // default or a mixture.
  EXPECT_TRUE(sent.contains(Get(tenant).Json()["data"]["footer_hashtag"].get<std::string>()));
}

}  // namespace
