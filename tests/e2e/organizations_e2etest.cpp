// The open sign-up and the superadmin's organization administration, against
// the real server and PostgreSQL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/statement.h"
#include "tests/support/api_fixture.h"
#include "tests/support/api_test.h"
#include "tests/support/envelopes.h"
#include "tests/support/test_env.h"

namespace {

using nlohmann::ordered_json;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using testsupport::Bearer;
using testsupport::HttpAnswer;
using testsupport::UniqueSuffix;

// ordered_json keeps keys in the order they were parsed, so comparing this list with ElementsAre
// pins the order of an answer's fields as well as which ones are there.
std::vector<std::string> Keys(const ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// A complete sign-up body whose names and e-mails no other test uses.
ordered_json SignUpBody() {
  // One suffix serves every name and e-mail of the body, so a test can later count rows by any of
  // them and find only this sign-up's. The optional fields are left out; tests that need them add
  // them to the returned body.
  const std::string suffix = UniqueSuffix();
  return {{"organization_name", "Kopi-" + suffix},
          {"plan_type", "premium"},
          {"admin_name", "Ayu " + suffix},
          {"admin_email", "ayu-" + suffix + "@example.com"},
          {"admin_password", "secret-pw"},
          {"outlet_name", "Main " + suffix},
          {"outlet_currency", "IDR"}};
}

// Fixture for both sides of each check: the sign-up helpers go through the HTTP interface, while
// the counting helpers query the database directly, so a test can compare what was answered with
// what was stored.
class OrganizationsTest : public testsupport::ApiTest {
 protected:
  // Passes no bearer header, because sign-up is open. The answer comes back whatever its status,
  // so tests of refused bodies use this directly.
  static HttpAnswer SignUp(const ordered_json& body) {
    return Send("POST", "/api/v1/organizations", body.dump());
  }
  // A successful sign-up's data.
  static ordered_json SignedUp(const ordered_json& body) {
    // EXPECT is used because ASSERT needs a function returning void. After a refused sign-up the
    // failure is recorded and the caller still runs on, with whatever the answer holds under data.
    const HttpAnswer answer = SignUp(body);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.Json()["data"];
  }
  // The user is seeded in the database rather than signed up, since a sign-up yields the role
  // admin. The login itself then goes through the server. Each call seeds another superadmin.
  std::string SuperadminToken() {
    const testsupport::SeededUser root = testsupport::SeedUser(*db_, util::Uuid(), "superadmin");
    return testsupport::Login(server_->Client(), root.email, root.password);
  }
  // A failed query is recorded as a test failure and gives -1, which no real count can equal, so a
  // check for 0 rows cannot pass by accident.
  std::int64_t Count(const std::string& sql, const db::Params& params) {
    const util::Result<std::int64_t> count = db::QueryCount(*db_, sql, params);
    EXPECT_TRUE(count.ok()) << count.error().message;
    return count.ok() ? *count : -1;
  }
  // Matches the exact name, so the result tells something about one sign-up only while names stay
  // unique, as SignUpBody makes them.
  std::int64_t OrganizationsNamed(const std::string& name) {
    return Count("SELECT COUNT(*) AS count FROM organizations WHERE name = $1", {db::P(name)});
  }
  std::int64_t UsersWithEmail(const std::string& email) {
    return Count("SELECT COUNT(*) AS count FROM users WHERE email = $1", {db::P(email)});
  }
  std::int64_t OutletsNamed(const std::string& name) {
    return Count("SELECT COUNT(*) AS count FROM outlets WHERE name = $1", {db::P(name)});
  }

  // The envelope for failures past the request checks. The tests here see it with status 500, even
  // for a taken e-mail or a deleted organization.
  static ordered_json ServiceError(const std::string& cause) {
    return testsupport::ErrorEnvelope("900", "organization_service", cause);
  }
  // The envelope for failures of the request itself, seen with status 400. The code varies: 303
  // for a missing or unreadable value, 310 for one that is present but not acceptable.
  static ordered_json RequestError(const std::string& code, const std::string& cause) {
    return testsupport::ErrorEnvelope(code, "request", cause);
  }
};

TEST_F(OrganizationsTest, SignUpWithoutTokenAnswersTheThreeRecords) {
  const ordered_json body = SignUpBody();
  const HttpAnswer answer = SignUp(body);
  ASSERT_EQ(answer.status, 200) << answer.body;
  const ordered_json document = answer.Json();
  EXPECT_EQ(document["success"], true);
  EXPECT_EQ(document["errors"], nullptr);
  const ordered_json& data = document["data"];
  EXPECT_THAT(Keys(data), ElementsAre("organization", "admin_user", "default_outlet"));

  const ordered_json& organization = data["organization"];
  EXPECT_THAT(Keys(organization), ElementsAre("id", "name", "email", "phone_number", "plan_type",
                                              "created_at", "updated_at"));
  EXPECT_EQ(organization["name"], body["organization_name"]);
  EXPECT_EQ(organization["email"], nullptr);  // none given
  EXPECT_EQ(organization["phone_number"], nullptr);
  EXPECT_EQ(organization["plan_type"], "premium");

  const ordered_json& admin = data["admin_user"];
  EXPECT_EQ(admin["organization_id"], organization["id"]);
  // The first admin belongs to the organization as a whole, so no outlet is set on the user even
  // though one was created in the same sign-up.
  EXPECT_EQ(admin["outlet_id"], nullptr);
  EXPECT_EQ(admin["name"], body["admin_name"]);
  EXPECT_EQ(admin["email"], body["admin_email"]);
  EXPECT_EQ(admin["role"], "admin");
  EXPECT_EQ(admin["permissions"], ordered_json::object());
  EXPECT_EQ(admin["is_active"], true);
  // The stored hash must never reach a client, so its absence is checked by name.
  EXPECT_FALSE(admin.contains("password_hash"));

  const ordered_json& outlet = data["default_outlet"];
  EXPECT_THAT(Keys(outlet), ElementsAre("id", "organization_id", "name", "address", "phone_number",
                                        "business_type", "currency", "tax_rate", "is_active",
                                        "created_at", "updated_at"));
  EXPECT_EQ(outlet["organization_id"], organization["id"]);
  EXPECT_EQ(outlet["name"], body["outlet_name"]);
  // Omitted optional fields differ here: the address and business type come back as empty text,
  // the phone number as null. Clients can see that difference, so each form is pinned.
  EXPECT_EQ(outlet["address"], "");
  EXPECT_EQ(outlet["phone_number"], nullptr);
  EXPECT_EQ(outlet["business_type"], "");
  EXPECT_EQ(outlet["currency"], "IDR");
  // The JSON library compares numbers by value, so this holds whether the server writes 0 or 0.0.
  EXPECT_EQ(outlet["tax_rate"], 0);
  EXPECT_EQ(outlet["is_active"], true);

  // The admin signs in and reaches the new outlet.
  const std::string token =
      testsupport::Login(server_->Client(), body["admin_email"], body["admin_password"]);
  // Fetching the outlet with the new admin's own token shows that the stored password works and
  // that a null outlet_id does not keep the admin from the organization's outlet.
  const HttpAnswer own =
      Send("GET", "/api/v1/outlets/detail/" + outlet["id"].get<std::string>(), {}, Bearer(token));
  EXPECT_EQ(own.status, 200) << own.body;
}

TEST_F(OrganizationsTest, SignUpWithOptionalFieldsStoresThem) {
  ordered_json body = SignUpBody();
  const std::string email = "hello-" + UniqueSuffix() + "@kopi.id";
  body["organization_email"] = email;
  body["organization_phone_number"] = "+628123456789";
  body["outlet_address"] = "Jl. Sudirman 1";
  body["outlet_timezone"] = "Asia/Jakarta";
  // The braces make a JSON array of two numbers. A key the server does not know is ignored
  // whatever its type, so the sign-up still succeeds.
  body["unknown_key"] = {1, 2};
  const ordered_json data = SignedUp(body);
  EXPECT_EQ(data["organization"]["email"], email);
  EXPECT_EQ(data["organization"]["phone_number"], "+628123456789");
  EXPECT_EQ(data["default_outlet"]["address"], "Jl. Sudirman 1");
  EXPECT_FALSE(data["default_outlet"].contains("timezone"));
  // The answer carries no timezone, so only a query on the stored row can show that the value was
  // kept.
  EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM outlets WHERE id = $1 AND timezone = $2",
                  {db::P(data["default_outlet"]["id"].get<std::string>()), db::P("Asia/Jakarta")}),
            1);
}

TEST_F(OrganizationsTest, SignUpRequestFailures) {
  // One character over the limit of 255 that the name checks state.
  const std::string too_long(256, 'n');
  struct Case {
    std::string field;
    ordered_json value;
    std::string code;
    std::string cause;
  };
  // Every sign-up check, each alone in an otherwise complete body.
  const Case cases[] = {
      {"organization_name", " ", "303", "organization_name is required"},
      {"organization_name", too_long, "310",
       "organization_name must be between 1 and 255 characters"},
      {"organization_email", "not-an-email", "310", "organization_email format is invalid"},
      {"organization_phone_number", "+0123", "310", "organization_phone_number format is invalid"},
      {"plan_type", "", "303", "plan_type is required"},
      {"plan_type", "gold", "310", "invalid plan_type"},
      {"admin_name", "\t", "303", "admin_name is required"},
      {"admin_name", too_long, "310", "admin_name must be between 1 and 255 characters"},
      {"admin_email", "", "303", "admin_email is required"},
      {"admin_email", "ayu@kopi", "310", "admin_email format is invalid"},
      {"admin_password", "  ", "303", "admin_password is required"},
      {"admin_password", "12345", "310", "admin_password must be at least 6 characters"},
      {"outlet_name", "", "303", "outlet_name is required"},
      {"outlet_name", too_long, "310", "outlet_name must be between 1 and 255 characters"},
      {"outlet_currency", "", "303", "outlet_currency is required"},
      {"outlet_currency", "IDRX", "310", "outlet_currency must be exactly 3 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + " = " + c.value.dump());
    ordered_json body = SignUpBody();
    // Replaces the valid value, or adds the field when it is one of the optional ones that
    // SignUpBody leaves out, such as organization_email.
    body[c.field] = c.value;
    const HttpAnswer answer = SignUp(body);
    EXPECT_EQ(answer.status, 400);
    // Compares the whole envelope, so a second error beside the expected one would fail the case
    // too.
    EXPECT_EQ(answer.Json(), RequestError(c.code, c.cause));
    EXPECT_EQ(OrganizationsNamed(body["organization_name"]), 0);
  }

  // The first failing check wins.
  ordered_json several = SignUpBody();
  // The currency is too long and the plan is missing. Only the plan is reported, so the checks run
  // in a fixed order with the plan before the currency, and a missing key reads the same as an
  // empty one.
  several["outlet_currency"] = "IDRX";
  several.erase("plan_type");
  EXPECT_EQ(SignUp(several).Json(), RequestError("303", "plan_type is required"));

  // An unreadable body answers the decoder's own text.
  ordered_json wrong_type = SignUpBody();
  // Six digits would satisfy the length check as text, so the number type is the only thing wrong
  // with this body.
  wrong_type["admin_password"] = 123456;
  HttpAnswer answer = SignUp(wrong_type);
  EXPECT_EQ(answer.status, 400);
  const ordered_json error = answer.Json()["errors"][0];
  EXPECT_EQ(error["code"], "303");
  EXPECT_EQ(error["entity"], "request");
  EXPECT_EQ(
      error["cause"],
      "json: cannot unmarshal number into field CreateOrganizationRequest.admin_password of type "
      "string");
  EXPECT_EQ(OrganizationsNamed(wrong_type["organization_name"]), 0);

  // For text that is not JSON only the status and code are pinned, not the parser's wording.
  answer = Send("POST", "/api/v1/organizations", "{not json");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.Json()["errors"][0]["code"], "303");
}

// While it lives, the table's column refuses one value by a check
// constraint, which the database answers like any refused row.
class RefusedValue {
 public:
  // The constructor must stay non-explicit, because the array in the test below builds its
  // elements from plain braces. The object must not outlive the database it refers to.
  RefusedValue(db::Database& database, std::string table, const std::string& column,
               const std::string& value)
      : database_(database), table_(std::move(table)), name_("refused_" + UniqueSuffix()) {
    // A hyphen is not allowed in an unquoted SQL identifier, so a suffix like a-b becomes a_b
    // before it goes into the statement.
    std::replace(name_.begin(), name_.end(), '-', '_');
    // DDL takes no parameters; the value is the test's own text without quotes.
    const util::Result<db::Rows> added =
        database_.Exec("ALTER TABLE " + table_ + " ADD CONSTRAINT " + name_ + " CHECK (" + column +
                           " IS DISTINCT FROM '" + value + "') NOT VALID",
                       {});
    EXPECT_TRUE(added.ok()) << added.error().message;
  }
  // Dropping the constraint here restores the table even when a test returns early on a failed
  // assertion. Otherwise it would stay on a table that other tests use.
  ~RefusedValue() {
    const util::Result<db::Rows> dropped =
        database_.Exec("ALTER TABLE " + table_ + " DROP CONSTRAINT " + name_, {});
    EXPECT_TRUE(dropped.ok()) << dropped.error().message;
  }
  // A copy would drop the same constraint a second time, and that second drop would fail.
  RefusedValue(const RefusedValue&) = delete;
  RefusedValue& operator=(const RefusedValue&) = delete;

 private:
  db::Database& database_;
  std::string table_;
  std::string name_;
};

// A taken e-mail, or the database refusing a row at any step, leaves no row
// of the sign-up behind.
TEST_F(OrganizationsTest, RefusedSignUpsCreateNothing) {
  // This sign-up succeeds and takes both e-mails, which the first two cases then try to use again.
  ordered_json first = SignUpBody();
  const std::string admin_email = first["admin_email"];
  const std::string organization_email = "taken-" + UniqueSuffix() + "@kopi.id";
  first["organization_email"] = organization_email;
  SignedUp(first);

  struct Case {
    std::string name;
    std::string field;
    std::string value;
    std::string cause;  // the whole cause, or how it starts
  };
  // Texts too long for their columns are refused before the database, so
  // for this test the database itself refuses one marked value at each step.
  const std::string refused_email = "refused-" + UniqueSuffix() + "@example.com";
  const std::string refused_timezone = "Refused/" + UniqueSuffix();
  // The constraints hold until the array goes out of scope at the end of the test, so it must be
  // declared before the loop. The same e-mail is refused in two tables, yet each case puts it in
  // only one field and so meets only one of them.
  const RefusedValue refusals[] = {
      {*db_, "organizations", "email", refused_email},
      {*db_, "users", "email", refused_email},
      {*db_, "outlets", "timezone", refused_timezone},
  };
  const Case cases[] = {
      {"admin e-mail taken", "admin_email", admin_email,
       "user with email " + admin_email + " already exists"},
      {"organization e-mail taken", "organization_email", organization_email,
       "organization with email " + organization_email + " already exists"},
      {"organization refused", "organization_email", refused_email,
       "failed to create organization: "},
      {"admin user refused", "admin_email", refused_email, "failed to create admin user: "},
      {"default outlet refused", "outlet_timezone", refused_timezone,
       "failed to create default outlet: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ordered_json body = SignUpBody();
    // Just one field is spoiled. In the outlet case the organization and the admin are acceptable
    // in themselves, so finding neither afterwards shows that the sign-up is kept or dropped as a
    // whole.
    body[c.field] = c.value;
    const HttpAnswer answer = SignUp(body);
    EXPECT_EQ(answer.status, 500);
    const ordered_json error = answer.Json()["errors"][0];
    EXPECT_EQ(error["code"], "900");
    EXPECT_EQ(error["entity"], "organization_service");
    // A prefix match, because after "failed to create ..." comes further text that the test does
    // not pin.
    EXPECT_THAT(error["cause"].get<std::string>(), StartsWith(c.cause));
    EXPECT_EQ(OrganizationsNamed(body["organization_name"]), 0);
    EXPECT_EQ(OutletsNamed(body["outlet_name"]), 0);
    // In the first case the body carries the e-mail of the successful sign-up, which rightly has
    // one row. That case is skipped here and covered by the count of 1 after the loop.
    if (c.value != admin_email) {
      EXPECT_EQ(UsersWithEmail(body["admin_email"]), 0);
    }
  }
  EXPECT_EQ(UsersWithEmail(admin_email), 1);
}

TEST_F(OrganizationsTest, ConcurrentSignUpsSharingAnEmailMakeOneOrganization) {
  // One round makes the two sign-ups clash on the users' e-mail, the other on the organizations'
  // e-mail.
  for (const std::string key : {"admin_email", "organization_email"}) {
    SCOPED_TRACE(key);
    const std::string email = "race-" + UniqueSuffix() + "@example.com";
    std::vector<ordered_json> bodies = {SignUpBody(), SignUpBody()};
    // Sized before the threads start, so each thread writes its own element. No lock is needed and
    // no reallocation can move an element during a write.
    std::vector<HttpAnswer> answers(bodies.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      bodies[i][key] = email;
      // The index is captured by value because the loop goes on changing it. The body is completed
      // before its thread starts, and the loop then touches only the other one.
      threads.emplace_back([&, i] { answers[i] = SignUp(bodies[i]); });
    }
    // The answers may be read only once both threads have finished.
    for (std::thread& thread : threads) thread.join();

    std::vector<long> statuses = {answers[0].status, answers[1].status};
    // Either request may win, so the statuses are sorted: 500 and 200 become 200 and 500.
    std::sort(statuses.begin(), statuses.end());
    EXPECT_THAT(statuses, ElementsAre(200, 500)) << answers[0].body << "\n" << answers[1].body;
    // The sum does not depend on which one won: 1 for the winner plus 0 for the loser.
    EXPECT_EQ(OrganizationsNamed(bodies[0]["organization_name"]) +
                  OrganizationsNamed(bodies[1]["organization_name"]),
              1);
    EXPECT_EQ(OutletsNamed(bodies[0]["outlet_name"]) + OutletsNamed(bodies[1]["outlet_name"]), 1);
    // A set, so that a shared e-mail is counted once. In the admin_email round both bodies hold
    // the same address, and adding its one row twice would give 2. In the other round the
    // addresses differ and the sum is 1 + 0.
    const std::set<std::string> admin_emails = {bodies[0]["admin_email"], bodies[1]["admin_email"]};
    std::int64_t admins = 0;
    for (const std::string& admin_email : admin_emails) admins += UsersWithEmail(admin_email);
    EXPECT_EQ(admins, 1);
  }
}

TEST_F(OrganizationsTest, ListFiltersByExactNameAndPlan) {
  const std::string token = SuperadminToken();
  const ordered_json body = SignUpBody();
  const ordered_json organization = SignedUp(body)["organization"];
  const std::string name = body["organization_name"];
  const auto List = [&](const std::string& query) {
    return Send("GET", "/api/v1/organizations?" + query, {}, Bearer(token));
  };

  HttpAnswer answer = List("search=" + name);  // the name needs no escaping in a query
  ASSERT_EQ(answer.status, 200) << answer.body;
  // The listed row must equal the organization from the sign-up answer in every field, timestamps
  // included. With no paging in the query, the defaults are page 1 and limit 10.
  EXPECT_EQ(answer.Json()["data"], (ordered_json{{"organizations", {organization}},
                                                 {"total_count", 1},
                                                 {"page", 1},
                                                 {"limit", 10},
                                                 {"total_pages", 1}}));

  struct Case {
    std::string query;
    int total;  // also the total pages: 0 when nothing matches
    std::size_t rows;
  };
  const Case cases[] = {
      {"search=" + name + "&plan_type=premium", 1, 1},
      {"search=" + name + "&plan_type=basic", 0, 0},
      {"search=" + name.substr(0, name.size() - 1), 0, 0},  // part of the name finds nothing
      {"search=" + name + "&page=2&limit=1", 1, 0},         // a page past the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    answer = List(c.query);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json data = answer.Json()["data"];
    // The total counts all matches, not the rows on the page: page 2 with limit 1 still reports 1
    // match on 1 page while its list is empty.
    EXPECT_EQ(data["total_count"], c.total);
    EXPECT_EQ(data["total_pages"], c.total);
    EXPECT_EQ(data["organizations"].size(), c.rows);
  }

  answer = List("plan_type=gold");
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.Json(), RequestError("310", "invalid plan_type"));
  // 101 and, below, page 0 are each one step outside the allowed range.
  answer = List("limit=101");
  EXPECT_EQ(answer.Json(), RequestError("310", "limit must be between 1 and 100"));
  answer = List("page=0");
  EXPECT_EQ(answer.Json(), RequestError("310", "page must be at least 1"));
}

// The steps share one organization and build on each other: the reads and updates need it to
// exist, and the not-found checks need the delete before them.
TEST_F(OrganizationsTest, SuperadminGetsUpdatesAndDeletes) {
  const std::string token = SuperadminToken();
  ordered_json body = SignUpBody();
  body["organization_email"] = "own-" + UniqueSuffix() + "@kopi.id";
  body["organization_phone_number"] = "+628111";
  const ordered_json organization = SignedUp(body)["organization"];
  const std::string path = "/api/v1/organizations/" + organization["id"].get<std::string>();
  // A second organization is needed only as the owner of an e-mail that the first one will try to
  // take.
  ordered_json other = SignUpBody();
  other["organization_email"] = "other-" + UniqueSuffix() + "@kopi.id";
  SignedUp(other);

  HttpAnswer answer = Send("GET", path, {}, Bearer(token));
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json()["data"], organization);

  // An empty phone number passes the checks and is stored as empty text.
  answer = Send("PUT", path, R"({"phone_number": ""})", Bearer(token));
  ASSERT_EQ(answer.status, 200) << answer.body;
  ordered_json updated = answer.Json()["data"];
  EXPECT_EQ(updated["phone_number"], "");
  // Fields missing from the body keep their values, so an update changes only what it names.
  EXPECT_EQ(updated["email"], organization["email"]);
  EXPECT_EQ(updated["name"], organization["name"]);
  // Queries the row itself to tell empty text from NULL: in SQL, comparing NULL with '' is never
  // true, so a NULL would give 0.
  EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM organizations WHERE id = $1 AND phone_number = ''",
                  {db::P(organization["id"].get<std::string>())}),
            1);

  // Keeping its own e-mail is no clash; taking another organization's is.
  answer =
      Send("PUT", path,
           ordered_json{{"email", body["organization_email"]}, {"plan_type", "enterprise"}}.dump(),
           Bearer(token));
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json()["data"]["plan_type"], "enterprise");
  const std::string taken = other["organization_email"];
  answer = Send("PUT", path, ordered_json{{"email", taken}}.dump(), Bearer(token));
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.Json(), ServiceError("organization with email " + taken + " already exists"));

  answer = Send("PUT", path, "{}", Bearer(token));
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.Json(), RequestError("303", "at least one field must be provided for update"));
  // A value of the wrong type gets a fixed text here, unlike in the sign-up, where the decoder's
  // message is passed on.
  answer = Send("PUT", path, R"({"name": 7})", Bearer(token));
  EXPECT_EQ(answer.Json(), RequestError("303", "Invalid request body"));
  answer = Send("PUT", path, R"({"name": " "})", Bearer(token));
  EXPECT_EQ(answer.Json(), RequestError("310", "name cannot be empty"));

  answer = Send("DELETE", path, {}, Bearer(token));
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.Json()["data"],
            (ordered_json{{"message", "Organization deleted successfully"}}));
  EXPECT_EQ(OrganizationsNamed(body["organization_name"]), 0);

  const std::string not_found = "organization not found: record not found";
  // A second delete is an error, not a repeated success.
  for (const char* method : {"GET", "DELETE"}) {
    SCOPED_TRACE(method);
    answer = Send(method, path, {}, Bearer(token));
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Json(), ServiceError(not_found));
  }
  // The body is valid, so the missing organization is the only thing left to refuse.
  EXPECT_EQ(Send("PUT", path, R"({"name": "x"})", Bearer(token)).Json(), ServiceError(not_found));

  for (const char* method : {"GET", "PUT", "DELETE"}) {
    SCOPED_TRACE(method);
    // The same valid body goes with each method, so for PUT too the malformed id is the only
    // fault. It is refused as a bad request with 400, while a well-formed id of a deleted
    // organization gives 500.
    answer = Send(method, "/api/v1/organizations/not-a-uuid", R"({"name": "x"})", Bearer(token));
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.Json(), RequestError("310", "Invalid organization ID"));
  }
}

}  // namespace
