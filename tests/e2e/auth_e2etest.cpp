// Sign-in, the token endpoints and the guards in front of the business routes,
// against the real server and PostgreSQL.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "internal/db/statement.h"
#include "internal/util/time_util.h"
#include "tests/support/api_fixture.h"
#include "tests/support/api_test.h"
#include "tests/support/concurrency.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/server_process.h"
#include "tests/support/test_env.h"
#include "tests/support/token_forge.h"

namespace {

using nlohmann::ordered_json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testsupport::Bearer;
using testsupport::ForgeToken;
using testsupport::HttpAnswer;
using testsupport::SeededTenant;
using testsupport::SeededUser;
using testsupport::ServerProcess;
using testsupport::TokenClaims;

// Tokens forged with this key carry a signature the server accepts, so when one is refused the
// cause lies in its claims. If this value and the server's drift apart, the cases about claims
// would be refused for their signature instead and prove nothing.
constexpr const char* kSecret = "e2e-test-secret";  // the secret ServerProcess configures

// Each test seeds its own organization and users straight into the database and then talks to the
// server over HTTP. Rows can therefore be changed behind a token that has already been issued,
// which is how the tests tell stored state from token claims.
class AuthTest : public testsupport::ApiTest {
 protected:
  // The base SetUp has to run first, because it provides the database used here. A skip or a fatal
  // failure inside it only returns from that function, so both are checked before db_ is
  // dereferenced.
  void SetUp() override {
    ApiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    tenant_ = testsupport::SeedTenant(*db_);
  }

  // Returns the raw answer whatever its status, so refusals can be examined. TokenOf is the
  // shortcut for tests that only need a valid token.
  static HttpAnswer Login(const std::string& email, const std::string& password) {
    return Send("POST", "/api/v1/auth/login",
                ordered_json{{"email", email}, {"password", password}}.dump());
  }
  SeededUser Seed(const std::string& role, bool is_active = true) {
    return testsupport::SeedUser(*db_, tenant_.organization_id, role, is_active);
  }
  std::string TokenOf(const SeededUser& user) {
    return testsupport::Login(server_->Client(), user.email, user.password);
  }
  // ASSERT_TRUE works here because the function returns void. It ends only this helper: the
  // calling test records the failure and runs on, with the SQL text in the message to show which
  // change did not happen.
  void Exec(const std::string& sql, const db::Params& params) {
    ASSERT_TRUE(db::ExecOnly(*db_, sql, params).ok()) << sql;
  }
  // The guarded business route that the guard tests probe. It names the outlet of the test's own
  // tenant, so a caller with the right role and organization gets 200 and any other status comes
  // from the guard.
  std::string OutletPath() const {
    return "/api/v1/outlets/detail/" + tenant_.outlet_id.ToString();
  }

  // GoogleTest builds a new fixture object for each test, so this tenant is never shared between
  // tests, and users seeded by one test belong to a different organization from those of the next.
  SeededTenant tenant_;
};

// Reads one dot-separated part of a token as JSON: index 0 is the header, index 1 the claims. The
// signature is not checked, so this shows only what a token says. Index 1 drops the text up to the
// first dot, then cuts at the next one.
ordered_json DecodePart(const std::string& token, int index) {
  std::string part = token;
  for (int i = 0; i < index; ++i) part = part.substr(part.find('.') + 1);
  part = part.substr(0, part.find('.'));
  // base64url → bytes, through the standard alphabet.
  std::string standard = part;
  // The URL-safe alphabet differs from the standard one in two characters, '-' for '+' and '_' for
  // '/'. Tokens also leave out the padding, which the next loop restores up to a multiple of four.
  for (char& c : standard) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (standard.size() % 4 != 0) standard.push_back('=');
  // A character's position in this string is its six-bit value, so the order of the letters must
  // not change.
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : standard) {
    if (c == '=') break;
    // Each character adds six bits, and a byte is taken off the top once eight are waiting. For
    // "eyJ" the values are 30, 50 and 9: after 'y' there are 12 bits, and 1970 >> 4 gives 123,
    // which is '{'. After 'J' there are 10 bits, and the next byte is 34, a double quote. Old bits
    // left in the buffer do no harm, as the mask keeps only the low eight.
    buffer = (buffer << 6) | static_cast<unsigned>(kAlphabet.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return ordered_json::parse(bytes);
}

// ordered_json keeps fields in the order they were parsed, so comparing this list with an expected
// one checks the order of the fields as well as their names, and an extra field fails the
// comparison too.
std::vector<std::string> Keys(const ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// Drops the fraction of a timestamp so it can be compared with a JWT time claim, which counts
// whole seconds here. A time ending in 10.75 seconds gives the same number as one ending in 10.
long long SecondsSinceEpoch(const std::string& rfc3339) {
  const auto parsed = util::ParseTimestamp(rfc3339);
  EXPECT_TRUE(parsed.has_value()) << rfc3339;
  return std::chrono::duration_cast<std::chrono::seconds>(parsed->time_since_epoch()).count();
}

TEST_F(AuthTest, LoginAnswersTokenExpiryAndUserInTheEnvelope) {
  const SeededUser admin = Seed("admin");
  // Taken before the request leaves, so the server's own clock reading cannot be earlier. That
  // makes it a lower bound for the expiry checked at the end of the test.
  const auto before = std::chrono::system_clock::now();
  const HttpAnswer answer = Login(admin.email, admin.password);
  ASSERT_EQ(answer.status, 200) << answer.body;
  const ordered_json body = answer.Json();
  EXPECT_EQ(Keys(body), (std::vector<std::string>{"success", "data", "errors"}));
  EXPECT_TRUE(body["success"].get<bool>());
  EXPECT_TRUE(body["errors"].is_null());
  const ordered_json& data = body["data"];
  EXPECT_EQ(Keys(data), (std::vector<std::string>{"token", "expires_at", "user"}));
  // The full list is compared rather than a few fields, so a column that slips into the answer,
  // such as the password hash, fails the test.
  EXPECT_EQ(Keys(data["user"]),
            (std::vector<std::string>{"id", "organization_id", "outlet_id", "name", "email", "role",
                                      "permissions", "is_active", "created_at", "updated_at"}));
  EXPECT_EQ(data["user"]["id"], admin.id.ToString());
  EXPECT_EQ(data["user"]["role"], "admin");
  EXPECT_EQ(data["user"]["permissions"], ordered_json::object());

  const std::string token = data["token"];
  EXPECT_EQ(DecodePart(token, 0), (ordered_json{{"alg", "HS256"}, {"typ", "JWT"}}));
  const ordered_json claims = DecodePart(token, 1);
  // The claims repeat the user's id in both user_id and sub. The order matters here as well,
  // because Keys keeps it.
  EXPECT_EQ(Keys(claims), (std::vector<std::string>{"user_id", "email", "role", "organization_id",
                                                    "iss", "sub", "exp", "nbf", "iat"}));
  EXPECT_EQ(claims["user_id"], admin.id.ToString());
  EXPECT_EQ(claims["sub"], admin.id.ToString());
  EXPECT_EQ(claims["organization_id"], tenant_.organization_id.ToString());
  EXPECT_EQ(claims["iss"], "quorvan-pos");
  EXPECT_EQ(claims["nbf"], claims["iat"]);
  // The difference is checked rather than either value, so the result does not depend on when the
  // test runs: 24 * 3600 is 86400 seconds between issue and expiry.
  EXPECT_EQ(claims["exp"].get<long long>() - claims["iat"].get<long long>(), 24 * 3600);

  // expires_at keeps its fraction; exp is the same instant cut to the second.
  const std::string expires_at = data["expires_at"];
  EXPECT_EQ(SecondsSinceEpoch(expires_at), claims["exp"].get<long long>());
  const auto expiry = *util::ParseTimestamp(expires_at);
  // Only a lower bound is checked, with one second of slack. For a request started at 10:00:05 the
  // expiry must be no earlier than 10:00:04 on the following day. The equality with exp above and
  // the fixed lifetime cover the rest.
  EXPECT_GE(expiry, std::chrono::time_point_cast<std::chrono::microseconds>(
                        before + std::chrono::hours(24) - std::chrono::seconds(1)));
}

TEST_F(AuthTest, LoginRefusals) {
  const SeededUser cashier = Seed("cashier");
  const SeededUser retired = Seed("manager", /*is_active=*/false);
  struct Case {
    const char* name;
    std::string body;
    int status;
    ordered_json expected;
  };
  // The body for input turned away before any credentials are compared: status 400 with a details
  // object. The refusals built below use 401 and have no details, so the two kinds cannot be
  // confused in the table.
  const auto binding = [](const char* message) {
    return ordered_json{{"error", "validation_error"},
                        {"message", message},
                        {"details", {{"entity", "auth_handler"}, {"error_code", "303"}}},
                        {"code", 400}};
  };
  const auto refused = [](const char* message) {
    return ordered_json{{"error", "error"}, {"message", message}, {"code", 401}};
  };
  const auto login = [](const std::string& email, const std::string& password) {
    return ordered_json{{"email", email}, {"password", password}}.dump();
  };
  // Only the first letter changes, which is enough to show that the e-mail is compared with its
  // case: the correct password does not help when the address differs by one capital.
  std::string upper = cashier.email;
  upper[0] = static_cast<char>(std::toupper(upper[0]));
  const std::vector<Case> cases = {
      {"not JSON", "{", 400, binding("Invalid request body")},
      {"empty body", "", 400, binding("Invalid request body")},
      {"email of the wrong type", R"({"email":5,"password":"x"})", 400,
       binding("Invalid request body")},
      {"blank email", login("  ", "x"), 400, binding("Email is required")},
      {"no email", R"({"password":"x"})", 400, binding("Email is required")},
      {"blank password", login(cashier.email, " \t"), 400, binding("Password is required")},
      {"unknown e-mail", login("nobody-" + testsupport::UniqueSuffix() + "@example.com", "x"), 401,
       refused("invalid credentials")},
      {"wrong password", login(cashier.email, "not-it"), 401, refused("invalid credentials")},
      {"e-mail in another letter case", login(upper, cashier.password), 401,
       refused("invalid credentials")},
      {"password with surrounding spaces", login(cashier.email, " " + cashier.password), 401,
       refused("invalid credentials")},
      {"deactivated, even with a wrong password", login(retired.email, "wrong"), 401,
       refused("user account is deactivated")},
  };
  // The table spends at most three failed sign-ins on the cashier's account, well under the ten
  // that start the rate limit, so the successful sign-in after the loop is still let through. Keep
  // this in mind when adding cases for the same e-mail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer answer = Send("POST", "/api/v1/auth/login", c.body);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.Json(), c.expected);
  }
  // A cashier may sign in.
  EXPECT_EQ(Login(cashier.email, cashier.password).status, 200);
}

TEST_F(AuthTest, TheEleventhFailedSignInOfAnEmailWithinAMinuteIsAnsweredTooManyRequests) {
  const SeededUser cashier = Seed("cashier");
  const SeededUser other = Seed("cashier");
  // These ten failures use up the allowance, and each must still be an ordinary 401. The assertion
  // stops the test at the first surprise, since the checks below mean nothing unless exactly ten
  // failures came before them.
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(Login(cashier.email, "not-it").status, 401) << i;
  }
  const ordered_json too_many = {{"error", "too_many_requests"},
                                 {"message", "too many failed sign-in attempts, try again later"},
                                 {"code", 429}};
  // The right password too: a guesser must not learn that the last guess was right.
  for (const std::string& password : {std::string("not-it"), cashier.password}) {
    const HttpAnswer limited = Login(cashier.email, password);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.Json(), too_many);
    // stoi throws when the header is absent or not a number, which also fails the test. The value
    // may be anything from 1 to 60, because it depends on how much of the minute has already gone
    // by.
    const int retry_after = std::stoi(limited.Header("retry-after"));
    EXPECT_GE(retry_after, 1);
    EXPECT_LE(retry_after, 60);
  }
  // Failures are counted per e-mail: a second account in the same organization, used from the same
  // client, still gets the normal 401 without a retry-after header, and its right password still
  // works.
  const HttpAnswer elsewhere = Login(other.email, "not-it");
  EXPECT_EQ(elsewhere.status, 401);
  EXPECT_EQ(elsewhere.Header("retry-after"), "");
  EXPECT_EQ(elsewhere.Json(),
            (ordered_json{{"error", "error"}, {"message", "invalid credentials"}, {"code", 401}}));
  EXPECT_EQ(Login(other.email, other.password).status, 200);
}

TEST_F(AuthTest, SignInsSentAtOnceToOneEmailAreRefusedOnlyForFailuresItHasUsedUp) {
  constexpr int kAtOnce = 48;
  struct Case {
    const char* name;
    bool right_password;
    // Maps each HTTP status to how often it came back. Comparing whole maps means a single
    // unexpected status, such as a 500 under load, fails the case even if the expected counts are
    // nearly right.
    std::map<int, int> statuses;
  };
  const std::vector<Case> cases = {
      // Tills sharing one account at the start of a shift.
      {"the right password", true, {{200, kAtOnce}}},
      // No more guesses are checked than the e-mail's 10 failures a minute.
      {"wrong guesses", false, {{401, 10}, {429, kAtOnce - 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new account per case, so the failures of one case cannot eat into the allowance of the
    // other.
    const SeededUser cashier = Seed("cashier");
    const std::string password = c.right_password ? cashier.password : "not-it";
    std::map<int, int> statuses;
    for (const HttpAnswer& answer :
         testsupport::SendAtOnce(kAtOnce, [&](int) { return Login(cashier.email, password); })) {
      // A status not seen before starts at zero. With 48 wrong guesses the map must end as 10
      // times 401 and 38 times 429. A limiter that checked the count first and recorded the
      // failure later could let more than ten through when the requests overlap.
      ++statuses[answer.status];
    }
    EXPECT_EQ(statuses, c.statuses);
  }
}

TEST_F(AuthTest, TokenEndpointsAnswerTheStoredUser) {
  const SeededUser manager = Seed("manager");
  const std::string token = TokenOf(manager);

  // Both paths return the user object itself at the top level, without the success and data
  // envelope that the login answer has.
  for (const char* path : {"/api/v1/auth/validate", "/api/v1/auth/profile"}) {
    SCOPED_TRACE(path);
    const HttpAnswer answer = Send("GET", path, {}, Bearer(token));
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.Json()["id"], manager.id.ToString());
    EXPECT_EQ(answer.Json()["email"], manager.email);
    EXPECT_FALSE(answer.Json().contains("password_hash"));
  }

  // The answer shows the user as stored now, not the token's claims.
  Exec("UPDATE users SET name = 'Renamed', role = 'cashier' WHERE id = $1", {db::P(manager.id)});
  const ordered_json now = Send("GET", "/api/v1/auth/profile", {}, Bearer(token)).Json();
  EXPECT_EQ(now["name"], "Renamed");
  EXPECT_EQ(now["role"], "cashier");

  const HttpAnswer refreshed = Send("POST", "/api/v1/auth/refresh", {}, Bearer(token));
  ASSERT_EQ(refreshed.status, 200) << refreshed.body;
  EXPECT_EQ(Keys(refreshed.Json()), (std::vector<std::string>{"token", "expires_at", "user"}));
  // The token used for the refresh was issued to a manager, but the new one says cashier. The
  // claims must therefore come from the stored row and not be copied from the old token.
  EXPECT_EQ(DecodePart(refreshed.Json()["token"], 1)["role"], "cashier");
  EXPECT_EQ(Send("GET", "/api/v1/auth/validate", {}, Bearer(refreshed.Json()["token"])).status,
            200);

  const HttpAnswer logout = Send("POST", "/api/v1/auth/logout", {}, Bearer(token));
  EXPECT_EQ(logout.status, 200);
  EXPECT_EQ(logout.body, R"({"message":"Successfully logged out"})");
  // Tokens are stateless: signing out revokes nothing.
  EXPECT_EQ(Send("GET", "/api/v1/auth/validate", {}, Bearer(token)).status, 200);
}

TEST_F(AuthTest, TokenEndpointRefusals) {
  const SeededUser user = Seed("waiter");
  const std::string token = TokenOf(user);
  // The offsets are seconds from now: valid from 100 seconds ago and expired 10 seconds ago. The
  // signature is right, so only the expiry can cause the refusal.
  const std::string expired = ForgeToken({{"alg", "HS256"}, {"typ", "JWT"}},
                                         TokenClaims(user.id.ToString(), -100, -10), kSecret);
  // Correctly signed and within its time, but for a random id that no user has. It passes the
  // token checks and fails only when the user is looked up.
  const std::string ghost = ForgeToken({{"alg", "HS256"}, {"typ", "JWT"}},
                                       TokenClaims(util::Uuid::NewV4().ToString()), kSecret);
  struct Case {
    const char* name;
    std::vector<std::string> headers;
    // Only the start of the message is compared, because what follows "invalid token: " depends on
    // why the token was turned down.
    std::string message_start;
  };
  const std::vector<Case> cases = {
      {"no header", {}, "Token is required"},
      {"lower-case scheme", {"Authorization: bearer " + token}, "Token is required"},
      {"two spaces", {"Authorization: Bearer  " + token}, "Token is required"},
      {"garbage", Bearer("not-a-token"), "invalid token: "},
      {"expired", Bearer(expired), "invalid token: "},
      {"signed with another key",
       Bearer(ForgeToken({{"alg", "HS256"}}, TokenClaims(user.id.ToString()), "other")),
       "invalid token: "},
      {"alg none", Bearer(ForgeToken({{"alg", "none"}}, TokenClaims(user.id.ToString()), "")),
       "invalid token: unexpected signing method: none"},
      {"user that does not exist", Bearer(ghost), "user not found: record not found"},
  };
  // Every case runs against all three endpoints, 8 times 3 requests, so that none of them can
  // drift away from the shared way of refusing a token.
  for (const Case& c : cases) {
    for (const auto& [method, path] :
         std::vector<std::pair<std::string, std::string>>{{"GET", "/api/v1/auth/validate"},
                                                          {"GET", "/api/v1/auth/profile"},
                                                          {"POST", "/api/v1/auth/refresh"}}) {
      SCOPED_TRACE(std::string(c.name) + " on " + path);
      const HttpAnswer answer = Send(method, path, {}, c.headers);
      EXPECT_EQ(answer.status, 401);
      const ordered_json body = answer.Json();
      EXPECT_EQ(Keys(body), (std::vector<std::string>{"error", "message", "code"}));
      EXPECT_EQ(body["error"], "error");
      EXPECT_THAT(body["message"].get<std::string>(), StartsWith(c.message_start));
      EXPECT_EQ(body["code"], 401);
    }
  }
  // Logout only checks the token itself.
  EXPECT_EQ(Send("POST", "/api/v1/auth/logout", {}, Bearer(ghost)).status, 200);
  // Logout does not look the user up, yet it still validates the token: the token of an unknown
  // user is accepted above, while an expired one is turned down here.
  EXPECT_THAT(
      Send("POST", "/api/v1/auth/logout", {}, Bearer(expired)).Json()["message"].get<std::string>(),
      StartsWith("invalid token: "));

  // The token stays valid throughout; only the row changes. Deactivating comes before deleting
  // because each step needs the row left by the one before, and the two states give different
  // messages.
  Exec("UPDATE users SET is_active = false WHERE id = $1", {db::P(user.id)});
  EXPECT_EQ(Send("GET", "/api/v1/auth/validate", {}, Bearer(token)).Json()["message"],
            "user account is deactivated");
  EXPECT_EQ(Send("POST", "/api/v1/auth/refresh", {}, Bearer(token)).Json()["message"],
            "user account is deactivated");
  Exec("DELETE FROM users WHERE id = $1", {db::P(user.id)});
  EXPECT_EQ(Send("GET", "/api/v1/auth/profile", {}, Bearer(token)).Json()["message"],
            "user not found: record not found");
}

// Runs /usr/bin/python3 (where Debian's python3-jwt lives) and returns its output.
std::string RunPython(const std::string& path, const std::string& script) {
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // script before Python opens it; a named stream could still be holding the text in its buffer.
  std::ofstream(path) << script;
  std::string output;
  // Standard error is merged into the pipe, so a Python traceback or a failed assert ends up in
  // the returned text and therefore in the test's message.
  FILE* pipe = popen(("/usr/bin/python3 " + path + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  // fgets reads at most 511 characters at a time, and longer lines arrive in pieces that are
  // joined again. A printed token may be longer than one piece.
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
  // A failing assert makes Python exit with a non-zero status. The prefix added here is what the
  // caller looks for to tell a failure from a printed token.
  const int status = pclose(pipe);
  return status == 0 ? output : "python failed: " + output;
}

TEST_F(AuthTest, TokensInteroperateWithAnIndependentJwtLibrary) {
  const SeededUser admin = Seed("admin");
  const std::string token = TokenOf(admin);
  // PyJWT checks our token's signature, issuer and times, then signs an HS384 token for us.
  const std::string script = R"(
import jwt, time
token = ")" + token + R"("
claims = jwt.decode(token, ")" +
                             std::string(kSecret) + R"(", algorithms=["HS256"],
                    issuer="quorvan-pos", options={"require": ["exp", "nbf", "iat", "sub"]})
assert claims["user_id"] == claims["sub"] == ")" +
                             admin.id.ToString() + R"("
assert jwt.get_unverified_header(token) == {"alg": "HS256", "typ": "JWT"}
now = int(time.time())
claims.update(exp=now + 600, nbf=now, iat=now)
print(jwt.encode(claims, ")" +
                             std::string(kSecret) + R"(", algorithm="HS384"))
)";
  // The script is written to the server's work directory. It stamps fresh times on the claims
  // before signing them again, so the new token is judged on its algorithm and signature rather
  // than on old times.
  const std::string output = RunPython(server_->work_dir() + "/check_jwt.py", script);
  ASSERT_THAT(output, Not(StartsWith("python failed"))) << output;
  // Cuts off the newline that print adds: for "abc\n" the last other character is at index 2, so
  // three characters are kept. A newline left inside the Authorization header would spoil the
  // request.
  const std::string hs384 = output.substr(0, output.find_last_not_of("\n") + 1);
  EXPECT_EQ(DecodePart(hs384, 0)["alg"], "HS384");
  const HttpAnswer answer = Send("GET", "/api/v1/auth/validate", {}, Bearer(hs384));
  EXPECT_EQ(answer.status, 200) << answer.body;
}

TEST_F(AuthTest, GuardRefusesMissingBadAndStaleTokens) {
  const SeededUser admin = Seed("admin");
  const std::string token = TokenOf(admin);
  const std::string id = admin.id.ToString();
  const ordered_json hs256 = {{"alg", "HS256"}, {"typ", "JWT"}};
  // Shows that the admin and the route work before anything is altered. Without this, the refusals
  // below could have some other cause, such as a wrong path.
  ASSERT_EQ(Send("GET", OutletPath(), {}, Bearer(token)).status, 200);
  // The admin's claims as the server issues them.
  const auto claims = [&](long long nbf_offset = 0, long long exp_offset = 3600) {
    ordered_json out = TokenClaims(id, nbf_offset, exp_offset);
    out["organization_id"] = tenant_.organization_id.ToString();
    return out;
  };
  // A well-signed token whose organization claim is the given value; null: none.
  const auto signed_with_organization = [&](const ordered_json& organization_id) {
    ordered_json out = claims();
    if (organization_id.is_null()) {
      out.erase("organization_id");
    } else {
      out["organization_id"] = organization_id;
    }
    return Bearer(ForgeToken(hs256, out, kSecret));
  };

  // The guard has its own error body, with "auth_error" and a details object, unlike the plain
  // "error" body of the token endpoints.
  const auto refusal = [](int status, const char* message) {
    return ordered_json{{"error", "auth_error"},
                        {"message", message},
                        {"details", {{"entity", "auth_handler"}}},
                        {"code", status}};
  };
  const ordered_json missing = refusal(401, "Authorization token is required");
  const ordered_json invalid = refusal(401, "Invalid or expired token");
  // A real second organization, so that the refusal shows the user is not found there, and not
  // merely that the organization does not exist.
  const std::string other_organization = testsupport::SeedTenant(*db_).organization_id.ToString();
  struct Case {
    const char* name;
    std::vector<std::string> headers;
    int status;
    ordered_json expected;  // null: the handler answered
  };
  const std::vector<Case> cases = {
      {"no header", {}, 401, missing},
      {"lower-case bearer", {"Authorization: bearer " + token}, 401, missing},
      {"two spaces", {"Authorization: Bearer  " + token}, 401, missing},
      {"scheme only", {"Authorization: Bearer"}, 401, missing},
      {"expired", Bearer(ForgeToken(hs256, claims(-100, -1), kSecret)), 401, invalid},
      // Two seconds ahead, so the second cannot turn before the server checks it.
      {"nbf in the future", Bearer(ForgeToken(hs256, claims(2, 3600), kSecret)), 401, invalid},
      {"wrong key", Bearer(ForgeToken(hs256, claims(), "wrong-key")), 401, invalid},
      {"alg none", Bearer(ForgeToken({{"alg", "none"}, {"typ", "JWT"}}, claims(), "")), 401,
       invalid},
      {"HS384 with the secret",
       Bearer(ForgeToken({{"alg", "HS384"}, {"typ", "JWT"}}, claims(), kSecret)), 200, nullptr},
      {"HS512 with the secret",
       Bearer(ForgeToken({{"alg", "HS512"}, {"typ", "JWT"}}, claims(), kSecret)), 200, nullptr},
      // The user is read in the token's organization only.
      {"no organization claim", signed_with_organization(nullptr), 401, invalid},
      {"organization claim not a UUID", signed_with_organization("not-a-uuid"), 401, invalid},
      {"organization claim a number", signed_with_organization(42), 401, invalid},
      {"another organization", signed_with_organization(other_organization), 401, invalid},
      {"the superadmin's all-zero organization", signed_with_organization(util::Uuid().ToString()),
       401, invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer answer = Send("GET", OutletPath(), {}, c.headers);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    // For the accepted tokens the status alone matters; the outlet's own fields are of no interest
    // here.
    if (!c.expected.is_null()) {
      EXPECT_EQ(answer.Json(), c.expected);
    }
  }

  // One token goes through refused, accepted and refused again as its user's row changes.
  // Switching the user back on must let the same token in, so a refusal may not be remembered
  // against the token.
  Exec("UPDATE users SET is_active = false WHERE id = $1", {db::P(admin.id)});
  EXPECT_EQ(Send("GET", OutletPath(), {}, Bearer(token)).Json(), invalid);
  Exec("UPDATE users SET is_active = true WHERE id = $1", {db::P(admin.id)});
  EXPECT_EQ(Send("GET", OutletPath(), {}, Bearer(token)).status, 200);
  Exec("DELETE FROM users WHERE id = $1", {db::P(admin.id)});
  EXPECT_EQ(Send("GET", OutletPath(), {}, Bearer(token)).Json(), invalid);
}

TEST_F(AuthTest, RoleGuardsFollowTheStoredRoleAtOnce) {
  const ordered_json forbidden = {{"error", "auth_error"},
                                  {"message", "Insufficient permissions"},
                                  {"details", {{"entity", "auth_handler"}}},
                                  {"code", 403}};
  const SeededUser manager = Seed("manager");
  const std::string token = TokenOf(manager);
  EXPECT_EQ(Send("GET", OutletPath(), {}, Bearer(token)).status, 200);
  Exec("UPDATE users SET role = 'cashier' WHERE id = $1", {db::P(manager.id)});
  // No new sign-in has taken place: the token still claims manager, and the refusal can only come
  // from the role now stored.
  EXPECT_EQ(Send("GET", OutletPath(), {}, Bearer(token)).Json(), forbidden);
  // The role compares exactly.
  Exec("UPDATE users SET role = 'Manager' WHERE id = $1", {db::P(manager.id)});
  EXPECT_EQ(Send("GET", OutletPath(), {}, Bearer(token)).status, 403);

  const SeededUser admin = Seed("admin");
  const std::string admin_token = TokenOf(admin);
  EXPECT_EQ(Send("GET", "/api/v1/organizations", {}, Bearer(admin_token)).Json(), forbidden);

  // The superadmin belongs to the nil organization. It may list organizations, which an admin may
  // not, but the tenant routes below are closed to it: the roles are separate sets and not a
  // ladder.
  const SeededUser root = testsupport::SeedUser(*db_, util::Uuid(), "superadmin");
  const std::string root_token = TokenOf(root);
  EXPECT_EQ(Send("GET", "/api/v1/organizations", {}, Bearer(root_token)).status, 200);
  for (const std::string& path :
       {OutletPath(), std::string("/api/v1/outlets/list"), std::string("/api/v1/users")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Send("GET", path, {}, Bearer(root_token)).Json(), forbidden);
  }

  // The password route needs a token but no particular role.
  const SeededUser cashier = Seed("cashier");
  const std::string cashier_token = TokenOf(cashier);
  const HttpAnswer changed =
      Send("PUT", "/api/v1/users/" + cashier.id.ToString() + "/password",
           ordered_json{{"current_password", cashier.password}, {"new_password", "a-new-password"}}
               .dump(),
           Bearer(cashier_token));
  EXPECT_EQ(changed.status, 200) << changed.body;
  // Signing in with the new password proves that the change was stored and not merely answered
  // with 200.
  EXPECT_EQ(Login(cashier.email, "a-new-password").status, 200);
  EXPECT_EQ(Send("GET", "/api/v1/users", {}, Bearer(cashier_token)).Json(), forbidden);
  // A role raised after sign-in counts at once too.
  Exec("UPDATE users SET role = 'manager' WHERE id = $1", {db::P(cashier.id)});
  EXPECT_EQ(Send("GET", OutletPath(), {}, Bearer(cashier_token)).status, 200);
}

// A guarded read goes on before its caller's reload is heard, yet logs as if
// the guard had let nothing run first: its line ahead of the handler's for a
// caller let in, and none of the handler's for a caller refused.
TEST_F(AuthTest, AGuardedReadLogsAsIfItsCallerWasCheckedFirst) {
  const SeededUser admin = Seed("admin");
  const std::string token = TokenOf(admin);
  const std::string bad_id = "/api/v1/outlets/detail/not-a-uuid";
  // Returns the guard's and the outlet handler's messages in the order they were logged. It waits
  // for the log first, since a line may be written after its answer has been received. Lines from
  // earlier requests are included, so callers look only at the end of the list.
  const auto guard_and_handler_lines = [&] {
    server_->AwaitLog();
    std::vector<std::string> lines;
    for (const ordered_json& line : server_->JsonLogLines()) {
      const std::string message = line.value("msg", "");
      if (message.starts_with("AuthMiddleware::") || message.starts_with("OutletHandler::")) {
        lines.push_back(message);
      }
    }
    return lines;
  };
  EXPECT_EQ(Send("GET", bad_id, {}, Bearer(token)).status, 400);
  EXPECT_EQ(Send("GET", OutletPath(), {}, Bearer(token)).status, 200);
  std::vector<std::string> lines = guard_and_handler_lines();
  const std::string let_in = "AuthMiddleware::RequireAuth -> User authenticated: " + admin.email;
  // Guards the subtractions below: with fewer than three lines, size() - 3 would wrap around to a
  // huge index. The bad id logs a guard line and a handler line, the good one only a guard line,
  // which makes the last three lines.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], let_in);
  EXPECT_THAT(lines[lines.size() - 2], StartsWith("OutletHandler::GetOutlet -> "));
  EXPECT_EQ(lines.back(), let_in);

  Exec("UPDATE users SET is_active = false WHERE id = $1", {db::P(admin.id)});
  // Remembers how many lines there were, so only those of the next two requests are compared.
  // There must be exactly two, both from the guard; a line from the handler about the bad id would
  // make a third.
  const std::size_t before = lines.size();
  EXPECT_EQ(Send("GET", bad_id, {}, Bearer(token)).status, 401);
  EXPECT_EQ(Send("GET", OutletPath(), {}, Bearer(token)).status, 401);
  lines = guard_and_handler_lines();
  const std::vector<std::string> refused(2, "AuthMiddleware::RequireAuth -> Invalid token");
  EXPECT_EQ(
      std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
      refused);
}

TEST_F(AuthTest, TheSecretAndPasswordsNeverReachTheLog) {
  const SeededUser admin = Seed("admin");
  const std::string token = TokenOf(admin);
  // The three requests take different routes through the server: a failed sign-in, an accepted
  // token and a token with a wrong signature. Each handles something that must stay out of the
  // log.
  Login(admin.email, "wrong-password-in-flight");
  Send("GET", "/api/v1/auth/validate", {}, Bearer(token));
  Send("GET", OutletPath(), {}, Bearer(ForgeToken({{"alg", "HS256"}}, TokenClaims("x"), "k")));
  server_->AwaitLog();
  // Both output streams are searched, since a secret could leak through either. The wait above
  // comes first, because a search of a log still being written could pass too early.
  const std::string logs = server_->Stdout() + server_->Stderr();
  EXPECT_THAT(logs, Not(HasSubstr(kSecret)));
  EXPECT_THAT(logs, Not(HasSubstr(admin.password)));
  EXPECT_THAT(logs, Not(HasSubstr("wrong-password-in-flight")));
  EXPECT_THAT(logs, Not(HasSubstr(token)));
}

}  // namespace
