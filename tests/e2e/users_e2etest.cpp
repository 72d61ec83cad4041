/*
 * Drives the user endpoints of a running server over HTTP and compares the answers with exact
 * statuses and JSON bodies. A test signs in a caller whose organization was just seeded straight
 * into the database, then sends requests with that caller's bearer token. Where an answer alone
 * proves too little, the test reads the users table directly, past the server. Server and database
 * connection are shared between tests, so exact totals hold because lists are limited to the
 * caller's organization and e-mail addresses carry a unique suffix.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/statement.h"
#include "internal/entities/user.h"
#include "internal/repository/user_repository.h"
#include "tests/support/api_fixture.h"
#include "tests/support/api_test.h"
#include "tests/support/long_texts.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/server_process.h"
#include "tests/support/test_env.h"

namespace {

using Json = nlohmann::ordered_json;
using testsupport::HttpAnswer;
using testsupport::ServerProcess;
using testsupport::UniqueSuffix;

// Well-formed as a UUID, so it passes parsing, yet the server treats it as absent: the answer is
// "user_id is required", not "Invalid user ID".
constexpr const char* kZeroID = "00000000-0000-0000-0000-000000000000";

// A signed-in member of a freshly seeded organization.
struct Caller {
  testsupport::SeededTenant tenant;
  // Keeps the plain password beside the id and e-mail; tests need it to log in and to supply a
  // correct current_password.
  testsupport::SeededUser user;
  std::string token;
};

// One server for the suite; every test seeds organizations of its own.
class UsersApiTest : public testsupport::ApiTest {
 protected:
  // The order is fixed: the user needs the organization's id, and the login needs the user's
  // e-mail and password. Two calls give callers from two different organizations, which is how
  // tests get a stranger.
  Caller SignIn(const std::string& role) const {
    Caller caller;
    caller.tenant = testsupport::SeedTenant(*db_);
    caller.user = SeedMember(caller.tenant, role);
    caller.token = testsupport::Login(server_->Client(), caller.user.email, caller.user.password);
    return caller;
  }

  // Writes through the database, because an organization's first member must exist before anyone
  // can sign in to use the API.
  testsupport::SeededUser SeedMember(const testsupport::SeededTenant& tenant,
                                     const std::string& role) const {
    return testsupport::SeedUser(*db_, tenant.organization_id, role);
  }

  // Sends the body exactly as given, so tests can post broken JSON such as "{" or nothing at all.
  static HttpAnswer Call(const Caller& caller, const std::string& method, const std::string& path,
                         const std::string& body = {}) {
    return server_->Client().Send(method, path, body, testsupport::Bearer(caller.token));
  }

  // Chosen for Json arguments. A std::string matches the overload above exactly and so is not
  // turned into a quoted JSON string by dump().
  static HttpAnswer Call(const Caller& caller, const std::string& method, const std::string& path,
                         const Json& body) {
    return Call(caller, method, path, body.dump());
  }

  // A user made through the API; the answer must be 201.
  static Json Create(const Caller& caller, Json body) {
    // The server refuses a create without organization_id even though it then uses the caller's
    // own, so one is filled in here. A value already set by the test is kept.
    if (!body.contains("organization_id")) {
      body["organization_id"] = caller.tenant.organization_id.ToString();
    }
    const HttpAnswer answer = Call(caller, "POST", "/api/v1/users", body);
    // ASSERT_EQ can only be used in functions returning void, so a failure is recorded here and
    // the caller gets an empty object.
    EXPECT_EQ(answer.status, 201) << answer.body;
    return answer.status == 201 ? answer.Json() : Json::object();
  }

  // Leaves out organization_id: Create adds it, but a test that posts the body through Call must
  // set it itself. The password has six characters, the shortest that a create accepts.
  static Json NewUserBody(const std::string& role = "cashier") {
    return Json{{"name", "Staff " + UniqueSuffix()},
                {"email", "staff-" + UniqueSuffix() + "@example.com"},
                {"password", "secret"},
                {"role", role}};
  }

  // Reads through the repository to reach password_hash, which the API's user object does not
  // include. The scope is the user's own organization, so the row is found even when the test's
  // caller belongs to another one.
  util::Result<entities::User> StoredUser(const testsupport::SeededUser& user) const {
    return repository::UserRepositoryImpl(std::make_shared<util::SystemClock>())
        .GetByID(*db_, util::OrganizationScope(user.organization_id), user.id);
  }

  // Counts across organizations, so an expected 1 or 0 depends on the address being unique to the
  // test. A failed query returns -1, which cannot be mistaken for a real count.
  std::int64_t RowsWithEmail(const std::string& email) const {
    const util::Result<std::int64_t> count = db::QueryCount(
        *db_, "SELECT COUNT(*) AS count FROM users WHERE email = $1", {db::P(email)});
    EXPECT_TRUE(count.ok());
    return count.ok() ? *count : -1;
  }

  // Unknown records, duplicates and a wrong current password are all answered with status 500 in
  // this shape. Tests compare the whole object, so an extra or missing key fails too.
  static Json ServiceError(const std::string& error) {
    return Json{{"error", error}, {"message", ""}, {"code", 500}};
  }

  // The inner error_code is a string while the outer code is a number. The entity is
  // user_validator even when the body could not be read at all.
  static Json CheckError(const std::string& error, const std::string& code) {
    return Json{{"error", error},
                {"message", ""},
                {"details", {{"entity", "user_validator"}, {"error_code", code}}},
                {"code", 400}};
  }
};

// Takes one user through create, read, update, list, deactivate, activate and delete. The steps
// build on each other, so moving one changes what later checks should expect; the list, for
// example, counts on this user still existing.
TEST_F(UsersApiTest, EveryEndpointAnswersInItsShape) {
  const Caller admin = SignIn("admin");
  const testsupport::SeededTenant elsewhere = testsupport::SeedTenant(*db_);

  // The body's organization is replaced by the caller's.
  Json body = NewUserBody("waiter");
  body["organization_id"] = elsewhere.organization_id.ToString();
  // The outlet must belong to the caller's organization, because a foreign one is answered with
  // "outlet not found".
  body["outlet_id"] = admin.tenant.outlet_id.ToString();
  const Json created = Create(admin, body);
  const std::vector<std::string> keys = {
      "id",   "organization_id", "outlet_id", "name",       "email",
      "role", "permissions",     "is_active", "created_at", "updated_at"};
  std::vector<std::string> got_keys;
  // ordered_json keeps keys in the order they arrived, so this comparison covers the order of the
  // fields as well as their names. A new field in the answer, such as a password hash, would fail
  // it.
  for (const auto& [key, value] : created.items()) got_keys.push_back(key);
  EXPECT_EQ(got_keys, keys);
  EXPECT_EQ(created["organization_id"], admin.tenant.organization_id.ToString());
  EXPECT_EQ(created["outlet_id"], admin.tenant.outlet_id.ToString());
  EXPECT_EQ(created["role"], "waiter");
  EXPECT_EQ(created["permissions"], Json::object());
  EXPECT_EQ(created["is_active"], true);
  const std::string id = created["id"];
  const std::string path = "/api/v1/users/" + id;

  const HttpAnswer fetched = Call(admin, "GET", path);
  EXPECT_EQ(fetched.status, 200);
  EXPECT_EQ(fetched.Json(), created);

  // Own e-mail again is no duplicate; a null outlet unties the user.
  const HttpAnswer updated = Call(admin, "PUT", path,
                                  Json{{"name", "Renamed"},
                                       {"email", created["email"]},
                                       {"outlet_id", nullptr},
                                       {"permissions", {{"refunds", true}}}});
  ASSERT_EQ(updated.status, 200) << updated.body;
  EXPECT_EQ(updated.Json()["name"], "Renamed");
  EXPECT_EQ(updated.Json()["outlet_id"], nullptr);
  EXPECT_EQ(updated.Json()["permissions"], (Json{{"refunds", true}}));
  // An update must leave the creation time alone.
  EXPECT_EQ(updated.Json()["created_at"], created["created_at"]);

  const HttpAnswer listed = Call(admin, "GET", "/api/v1/users");
  ASSERT_EQ(listed.status, 200) << listed.body;
  const Json envelope = listed.Json();
  EXPECT_EQ(envelope["success"], true);
  EXPECT_EQ(envelope["errors"], nullptr);
  // The two users are the admin and the one created above; the user sent with the other
  // organization's id would be missing if it had been stored there. Page 1 and limit 10 are the
  // defaults, as the request names neither.
  EXPECT_EQ(envelope["data"]["pagination"],
            (Json{{"total_count", 2}, {"page", 1}, {"limit", 10}, {"total_pages", 1}}));
  std::set<std::string> listed_ids;
  for (const Json& user : envelope["data"]["users"]) listed_ids.insert(user["id"]);
  EXPECT_EQ(listed_ids, (std::set<std::string>{id, admin.user.id.ToString()}));

  const HttpAnswer deactivated = Call(admin, "PUT", path + "/deactivate");
  EXPECT_EQ(deactivated.status, 200);
  EXPECT_EQ(deactivated.body, R"({"message":"User deactivated successfully"})");
  // The answer to the change holds just a message, so the flag has to be read back with a second
  // request.
  EXPECT_EQ(Call(admin, "GET", path).Json()["is_active"], false);
  EXPECT_TRUE(
      Logged("UserHandler::DeactivateUser -> Successfully deactivated user with ID: " + id));

  const HttpAnswer activated = Call(admin, "PUT", path + "/activate");
  EXPECT_EQ(activated.status, 200);
  EXPECT_EQ(activated.body, R"({"message":"User activated successfully"})");
  EXPECT_EQ(Call(admin, "GET", path).Json()["is_active"], true);

  const HttpAnswer deleted = Call(admin, "DELETE", path);
  EXPECT_EQ(deleted.status, 200);
  EXPECT_EQ(deleted.body, R"({"message":"User deleted successfully"})");
  const HttpAnswer gone = Call(admin, "GET", path);
  // A deleted user is answered like one that does not exist, with 500 and not 404.
  EXPECT_EQ(gone.status, 500);
  EXPECT_EQ(gone.Json(), ServiceError("user not found: record not found"));
}

// A complete create body of the caller's organization but for the checked fields.
std::string CreateBody(const Caller& caller, const std::string& email, const std::string& password,
                       const std::string& role) {
  // The fixed fields are valid, so the one bad value a case passes in is what the server has to
  // name.
  return Json{{"organization_id", caller.tenant.organization_id.ToString()},
              {"name", "Checked"},
              {"email", email},
              {"password", password},
              {"role", role}}
      .dump();
}

// The caller has the manager role, so these requests pass the role check and reach validation.
TEST_F(UsersApiTest, RefusedRequestsNameTheCheck) {
  const Caller admin = SignIn("manager");
  const std::string own = "/api/v1/users/" + admin.user.id.ToString();
  struct Case {
    std::string method;
    std::string path;
    std::string body;
    // Expected text of the "error" key; the code below goes into details.error_code.
    std::string error;
    std::string code;
  };
  const Case cases[] = {
      {"GET", "/api/v1/users/not-a-uuid", "", "Invalid user ID", "310"},
      {"DELETE", "/api/v1/users/123", "", "Invalid user ID", "310"},
      {"GET", std::string("/api/v1/users/") + kZeroID, "", "user_id is required", "303"},
      {"PUT", std::string("/api/v1/users/") + kZeroID + "/activate", "", "user_id is required",
       "303"},
      // The id is checked before the body is read.
      {"PUT", std::string("/api/v1/users/") + kZeroID, "{", "user_id is required", "303"},
      {"POST", "/api/v1/users", "", "Invalid request body", "303"},
      {"POST", "/api/v1/users", "{\"email\": 42}", "Invalid request body", "303"},
      {"POST", "/api/v1/users", "[]", "Invalid request body", "303"},
      {"POST", "/api/v1/users", R"({"email":"a@b.co","password":"secret","role":"cashier"})",
       "organization_id is required", "303"},
      {"POST", "/api/v1/users", CreateBody(admin, " ", "secret", "cashier"), "email is required",
       "303"},
      {"POST", "/api/v1/users", CreateBody(admin, "a@b", "secret", "cashier"),
       "email format is invalid", "310"},
      {"POST", "/api/v1/users", CreateBody(admin, "a@b.co", " \t ", "cashier"),
       "password is required", "303"},
      {"POST", "/api/v1/users", CreateBody(admin, "a@b.co", "12345", "cashier"),
       "password must be at least 6 characters", "310"},
      {"POST", "/api/v1/users", CreateBody(admin, "a@b.co", "secret", ""), "role is required",
       "303"},
      {"POST", "/api/v1/users", CreateBody(admin, "a@b.co", "secret", "owner"), "invalid user role",
       "310"},
      {"POST", "/api/v1/users", CreateBody(admin, "a@b.co", "secret", "superadmin"),
       "invalid user role", "310"},
      {"PUT", own, "{}", "at least one field must be provided for update", "303"},
      {"PUT", own, R"({"is_active":"no"})", "Invalid request body", "303"},
      {"PUT", own, R"({"email":""})", "email cannot be empty", "310"},
      {"PUT", own, R"({"email":"a@b.c"})", "email format is invalid", "310"},
      {"PUT", own, R"({"role":" "})", "role cannot be empty", "310"},
      {"PUT", own, R"({"role":"Admin"})", "invalid user role", "310"},
      {"PUT", own, Json{{"permissions", testsupport::OversizedObject()}}.dump(),
       "permissions must be at most 16384 bytes of JSON", "310"},
      {"GET", "/api/v1/users?limit=0", "", "limit must be greater than 0", "310"},
      {"GET", "/api/v1/users?limit=101", "", "limit cannot exceed 100", "310"},
      {"GET", "/api/v1/users?page=0", "", "page must be greater than 0", "310"},
      {"GET", "/api/v1/users?role=boss", "", "invalid user role filter", "310"},
      {"PUT", own + "/password", R"({"current_password":" ","new_password":"12345678"})",
       "current_password is required", "303"},
      {"PUT", own + "/password", R"({"current_password":"x"})", "new_password is required", "303"},
      {"PUT", own + "/password", R"({"current_password":"x","new_password":"1234567"})",
       "new_password must be at least 8 characters", "310"},
      {"PUT", own + "/password", R"({"current_password":"same-pass","new_password":"same-pass"})",
       "new password must be different from current password", "310"},
      {"PUT", own + "/password", "not json", "Invalid request body", "303"},
  };
  for (const Case& c : cases) {
    const HttpAnswer answer = Call(admin, c.method, c.path, c.body);
    // EXPECT lets the remaining cases run after a mismatch; the streamed method, path and body
    // tell which one failed.
    EXPECT_EQ(answer.status, 400) << c.method << " " << c.path << " " << c.body;
    EXPECT_EQ(answer.Json(), CheckError(c.error, c.code)) << c.method << " " << c.path;
  }
  // Must follow the loop, whose POST cases cause both lines: readable bodies with bad values the
  // first, unreadable ones the second.
  EXPECT_TRUE(Logged("UserHandler::CreateUser -> request validation failed"));
  EXPECT_TRUE(Logged("UserHandler::CreateUser -> request binding failed"));
}

TEST_F(UsersApiTest, DuplicateEmailIsRefused) {
  const Caller admin = SignIn("admin");
  const Json first = Create(admin, NewUserBody());
  const std::string email = first["email"];

  // Has a different name, so the shared e-mail is what the server objects to. It goes through Call
  // because Create expects 201.
  Json twin = NewUserBody();
  twin["organization_id"] = admin.tenant.organization_id.ToString();
  twin["email"] = email;
  const HttpAnswer again = Call(admin, "POST", "/api/v1/users", twin);
  EXPECT_EQ(again.status, 500);
  EXPECT_EQ(again.Json(), ServiceError("user with email " + email + " already exists"));

  // Another user may not take the address either.
  const Json other = Create(admin, NewUserBody());
  const HttpAnswer taken =
      Call(admin, "PUT", "/api/v1/users/" + other["id"].get<std::string>(), Json{{"email", email}});
  EXPECT_EQ(taken.status, 500);
  EXPECT_EQ(taken.Json(), ServiceError("user with email " + email + " already exists"));
  // Both refused requests must leave the table as it was: no second row from the create, no
  // changed address from the update.
  EXPECT_EQ(RowsWithEmail(email), 1);
}

// Checks that uniqueness holds when two requests overlap, where a lookup before the insert could
// find the address free for both.
TEST_F(UsersApiTest, ConcurrentCreationsOfOneEmailMakeOneUser) {
  const Caller admin = SignIn("admin");
  Json body = NewUserBody();
  body["organization_id"] = admin.tenant.organization_id.ToString();
  // Serialized once before the threads start, so both send identical bytes and share nothing but
  // constant data.
  const std::string payload = body.dump();

  std::atomic<int> ready{0};
  // Sized up front so that each thread writes its own element; no lock is needed and the storage
  // does not move while they run.
  std::vector<long> statuses(2);
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    // The index is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because the threads are joined before those variables go out of
    // scope.
    threads.emplace_back([&, i] {
      // Each thread reports in and then spins until both have. Without this the first request
      // could be finished before the second thread had even started.
      ready.fetch_add(1);
      while (ready.load() < 2) std::this_thread::yield();
      statuses[i] = Call(admin, "POST", "/api/v1/users", payload).status;
    });
  }
  for (std::thread& t : threads) t.join();
  // Either thread may win, so the order of the statuses is left open.
  EXPECT_THAT(statuses, ::testing::UnorderedElementsAre(201, 500));
  EXPECT_EQ(RowsWithEmail(body["email"]), 1);
}

TEST_F(UsersApiTest, ListFiltersAndPages) {
  const Caller admin = SignIn("admin");
  Json at_outlet = NewUserBody("cashier");
  at_outlet["outlet_id"] = admin.tenant.outlet_id.ToString();
  const std::string outlet_cashier = Create(admin, at_outlet)["id"];
  const std::string idle_cashier = Create(admin, NewUserBody("cashier"))["id"];
  // The is_active cases below depend on this change, so the test stops here if it fails.
  ASSERT_EQ(Call(admin, "PUT", "/api/v1/users/" + idle_cashier + "/deactivate").status, 200);
  const std::string waiter = Create(admin, NewUserBody("waiter"))["id"];
  SignIn("cashier");  // another organization's users never show

  // The four users that the caller's organization holds from here on; totals and page counts below
  // are built on this number.
  const std::string everyone[] = {admin.user.id.ToString(), outlet_cashier, idle_cashier, waiter};
  struct Case {
    std::string query;
    std::set<std::string> want;
  };
  // Filters that cannot be parsed are ignored: is_active=yes and outlet_id=nope still list all
  // four users, whereas an unknown role is refused with 400. "T" is read as true. An
  // organization_id in the query has no effect, so naming another organization neither reveals its
  // users nor empties the list.
  const Case cases[] = {
      {"", {everyone[0], everyone[1], everyone[2], everyone[3]}},
      {"?role=cashier", {outlet_cashier, idle_cashier}},
      {"?is_active=false", {idle_cashier}},
      {"?is_active=T&role=cashier", {outlet_cashier}},
      {"?outlet_id=" + admin.tenant.outlet_id.ToString(), {outlet_cashier}},
      {"?is_active=yes&outlet_id=nope", {everyone[0], everyone[1], everyone[2], everyone[3]}},
      {"?organization_id=" + testsupport::SeedTenant(*db_).organization_id.ToString(),
       {everyone[0], everyone[1], everyone[2], everyone[3]}},
      {"?role=manager", {}},
  };
  for (const Case& c : cases) {
    const HttpAnswer answer = Call(admin, "GET", "/api/v1/users" + c.query);
    ASSERT_EQ(answer.status, 200) << c.query << ": " << answer.body;
    const Json data = answer.Json()["data"];
    std::set<std::string> got;
    for (const Json& user : data["users"]) got.insert(user["id"]);
    EXPECT_EQ(got, c.want) << c.query;
    // The expected set also gives the total, since at most four users fit on one default page of
    // 10.
    EXPECT_EQ(data["pagination"]["total_count"], c.want.size()) << c.query;
    // Holds for role=manager too: with no match at all the server still reports one page, not
    // zero.
    EXPECT_EQ(data["pagination"]["total_pages"], 1) << c.query;
  }

  // Four users at three per page make two pages, of three and one. Collecting ids in a set shows
  // that the pages neither overlap nor skip: a user returned twice in place of another would leave
  // fewer than four.
  std::set<std::string> paged;
  for (const std::string page : {"1", "2", "3"}) {
    const Json data = Call(admin, "GET", "/api/v1/users?limit=3&page=" + page).Json()["data"];
    EXPECT_EQ(
        data["pagination"],
        (Json{{"total_count", 4}, {"page", std::stoi(page)}, {"limit", 3}, {"total_pages", 2}}));
    for (const Json& user : data["users"]) paged.insert(user["id"]);
    // Page 3 is past the end, yet it is answered with the usual pagination and an empty list.
    if (page == "3") {
      EXPECT_TRUE(data["users"].empty());
    }
  }
  EXPECT_EQ(paged.size(), 4u);

  // A page far past the end is empty, not an error: the offset needs 64 bits.
  const HttpAnswer far = Call(admin, "GET", "/api/v1/users?limit=100&page=2147483647");
  // The offset is (2147483647 - 1) * 100 = 214748364600, far above the 32-bit maximum of
  // 2147483647. Wrapped to 32 bits it could turn negative, which PostgreSQL rejects, or land on a
  // page that exists.
  ASSERT_EQ(far.status, 200) << far.body;
  EXPECT_TRUE(far.Json()["data"]["users"].empty());
  EXPECT_EQ(far.Json()["data"]["pagination"]["total_count"], 4);
}

TEST_F(UsersApiTest, AnotherOrganizationsUserLooksUnknown) {
  const Caller admin = SignIn("admin");
  const Caller stranger = SignIn("manager");
  const std::string theirs = stranger.user.id.ToString();
  // A random id that belongs to no user, used as the yardstick for how an unknown user is
  // answered.
  const std::string unknown = util::Uuid::NewV4().ToString();
  // Carries the stranger's real current password, so the refusal cannot be put down to a wrong
  // one.
  const std::string password_body =
      Json{{"current_password", stranger.user.password}, {"new_password", "another-secret"}}.dump();
  // Snapshot taken before the requests, to be compared field by field afterwards.
  const util::Result<entities::User> before = StoredUser(stranger.user);
  ASSERT_TRUE(before.ok()) << before.error().message;
  struct Route {
    std::string method;
    std::string suffix;
    std::string body;
  };
  const Route routes[] = {
      {"GET", "", ""},
      {"PUT", "", R"({"name":"Taken over","is_active":false})"},
      {"DELETE", "", ""},
      {"PUT", "/activate", ""},
      {"PUT", "/deactivate", ""},
      {"PUT", "/password", password_body},
  };
  for (const Route& r : routes) {
    const HttpAnswer foreign = Call(admin, r.method, "/api/v1/users/" + theirs + r.suffix, r.body);
    const HttpAnswer missing = Call(admin, r.method, "/api/v1/users/" + unknown + r.suffix, r.body);
    EXPECT_EQ(foreign.status, 500) << r.method << r.suffix;
    // Identical bodies mean that a caller cannot tell a user of another organization from an id
    // that does not exist.
    EXPECT_EQ(foreign.body, missing.body) << r.method << r.suffix;
    EXPECT_EQ(foreign.Json(), ServiceError("user not found: record not found"));
  }
  // Nothing of the stranger changed.
  const util::Result<entities::User> after = StoredUser(stranger.user);
  ASSERT_TRUE(after.ok()) << after.error().message;
  EXPECT_EQ(after->name, before->name);
  EXPECT_TRUE(after->is_active);
  EXPECT_EQ(after->password_hash, before->password_hash);
  // Also catches a write that altered nothing but the timestamp.
  EXPECT_EQ(after->updated_at, before->updated_at);

  // Their outlet is no outlet of ours, on create and on update.
  Json body = NewUserBody();
  body["organization_id"] = admin.tenant.organization_id.ToString();
  body["outlet_id"] = stranger.tenant.outlet_id.ToString();
  const HttpAnswer create = Call(admin, "POST", "/api/v1/users", body);
  EXPECT_EQ(create.status, 500);
  EXPECT_EQ(create.Json(), ServiceError("outlet not found: record not found"));
  // The refused create must not leave a user behind without its outlet.
  EXPECT_EQ(RowsWithEmail(body["email"]), 0);
  // Targets the caller's own user, which does exist, so the outlet is the one thing that can be
  // not found.
  const HttpAnswer update = Call(admin, "PUT", "/api/v1/users/" + admin.user.id.ToString(),
                                 Json{{"outlet_id", stranger.tenant.outlet_id.ToString()}});
  EXPECT_EQ(update.status, 500);
  EXPECT_EQ(update.Json(), ServiceError("outlet not found: record not found"));
}

TEST_F(UsersApiTest, CashierMayOnlyChangeAPassword) {
  const Caller cashier = SignIn("cashier");
  const std::string own = "/api/v1/users/" + cashier.user.id.ToString();
  // The paths use the cashier's own id, so a 403 comes from the role and not from the user being
  // foreign or unknown. The password route is left out because it is open to this role.
  const std::string forbidden[][2] = {
      {"POST", "/api/v1/users"},
      {"GET", "/api/v1/users"},
      {"GET", own},
      {"PUT", own},
      {"DELETE", own},
      {"PUT", own + "/activate"},
      {"PUT", own + "/deactivate"},
  };
  for (const auto& [method, path] : forbidden) {
    // This body has no organization_id, which a permitted caller would see answered with 400.
    // Getting 403 shows that the role is checked before the body.
    const HttpAnswer answer = Call(cashier, method, path, NewUserBody());
    EXPECT_EQ(answer.status, 403) << method << " " << path;
    EXPECT_EQ(answer.Json()["message"], "Insufficient permissions") << method << " " << path;
  }
  // The refused delete and deactivate must have had no effect: the row is still found and still
  // active.
  const util::Result<entities::User> still = StoredUser(cashier.user);
  ASSERT_TRUE(still.ok());
  EXPECT_TRUE(still->is_active);

  const HttpAnswer wrong =
      Call(cashier, "PUT", own + "/password",
           Json{{"current_password", "not-the-password"}, {"new_password", "brand-new-secret"}});
  EXPECT_EQ(wrong.status, 500);
  EXPECT_EQ(wrong.Json(), ServiceError("current password is incorrect"));

  const HttpAnswer changed =
      Call(cashier, "PUT", own + "/password",
           Json{{"current_password", cashier.user.password}, {"new_password", "brand-new-secret"}});
  // Succeeding with the original password also shows that the failed attempt above did not change
  // it.
  ASSERT_EQ(changed.status, 200) << changed.body;
  EXPECT_EQ(changed.body, R"({"message":"Password changed successfully"})");
  // Checked from both sides: the new password signs in, and below the old one no longer does.
  EXPECT_NO_THROW(testsupport::Login(server_->Client(), cashier.user.email, "brand-new-secret"));
  const Json old_login = {{"email", cashier.user.email}, {"password", cashier.user.password}};
  EXPECT_NE(server_->Client().Send("POST", "/api/v1/auth/login", old_login.dump()).status, 200);
}

}  // namespace
