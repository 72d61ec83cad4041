// The answers of sign-in, the token endpoints and the token guard when the
// user cannot be read, and the brakes on failed sign-ins and on sign-ups:
// the real handler, guard, service and processor over a mocked user repository.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "config/crypto.h"
#include "internal/handler/auth_handler.h"
#include "internal/middleware/auth_middleware.h"
#include "internal/processor/user_processor.h"
#include "internal/service/auth_service.h"
#include "tests/support/mock_user_repository.h"
#include "tests/support/stand_ins.h"
#include "tests/support/token_forge.h"

namespace {

using nlohmann::ordered_json;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

// Shared by the service and by Token(), so forged tokens pass the signature check.
constexpr const char* kSecret = "unit-test-secret";
// The window of both sign-in brakes; the expected Retry-After values are what is left of it.
constexpr std::chrono::seconds kMinute{60};

// What the database layer gives when PostgreSQL cannot be reached.
util::Error Unavailable() {
  // The detail carries an internal address and port. The tests compare whole bodies, so an answer
  // that let it through would fail them.
  util::Error error("database unavailable", util::ErrorKind::kUnavailable);
  error.detail = "connection to server at \"10.0.0.5\", port 5432 failed: Connection refused";
  return error;
}

// A failed statement: the server's failure too, though the database answered.
util::Error BrokenStatement() {
  // Unlike Unavailable(), this names no error kind and carries an SQLSTATE; the tests expect the
  // same answer for both.
  util::Error error("ERROR: relation \"users\" does not exist (SQLSTATE 42P01)");
  error.sqlstate = "42P01";
  return error;
}

// The code in the body equals the HTTP status, 500. Ordered JSON compares key order too, so a
// reordered body would not match.
const ordered_json kServiceUnavailable = {{"error", "service_unavailable"},
                                          {"message", "Service temporarily unavailable"},
                                          {"code", 500}};

// The body of a 401 from the auth handler; only the message differs between the reasons.
ordered_json Refused(const char* message) {
  return {{"error", "error"}, {"message", message}, {"code", 401}};
}

const ordered_json kTooManyAttempts = {
    {"error", "too_many_requests"},
    {"message", "too many failed sign-in attempts, try again later"},
    {"code", 429}};

class AuthAnswersTest : public testing::Test {
 protected:
  // The brakes: failed sign-ins per e-mail and per address, sign-ups per address.
  void Build(int per_email, int per_address = 0, int sign_ups = 0,
             std::chrono::milliseconds slot_wait = handler::SignInBrake::kSlotWait) {
    // The real processor over the mocked repository. A statement that went round the mock would
    // reach NoStatementsDatabase and fail the test.
    auto processor = std::make_shared<processor::UserProcessorImpl>(
        std::make_shared<testsupport::NoStatementsDatabase>(), users_, nullptr, nullptr);
    auto auth = std::make_shared<service::AuthServiceImpl>(processor, clock_, kSecret,
                                                           service::kTokenLifetime);
    // Every limiter reads the fixture's clock, which the auth service shares, so one Set moves the
    // failure windows and the token checks together.
    const auto limiter = [this](int limit, std::chrono::seconds window) {
      return std::make_shared<util::RateLimiter>(clock_, limit, window);
    };
    // A limit of 0 turns a brake off, so a test that passes only per_email has no limit per
    // address and none on sign-ups.
    handler_ = std::make_shared<handler::AuthHandler>(
        auth, handler::SignInBrake(limiter(per_email, kMinute), limiter(per_address, kMinute),
                                   slot_wait));
    guard_ = std::make_shared<middleware::AuthMiddleware>(auth,
                                                          limiter(sign_ups, std::chrono::hours(1)));
  }
  // Tests with other limits call Build again. That replaces the handler and guard, with fresh
  // counts, but keeps the clock, the user id and the mock with its expectations.
  void SetUp() override { Build(/*per_email=*/10); }

  // A stored user whose password is password.
  entities::User StoredUser(const std::string& email, const std::string& password) const {
    // The hash is a real one, so sign-ins against this user go through the real password
    // comparison.
    entities::User user;
    user.id = user_id_;
    user.email = email;
    user.role = entities::kRoleCashier;
    user.password_hash = config::HashPassword(password).value();
    return user;
  }

  // Calls the handler directly, without router or guard. An empty address stands for a client
  // whose address is not known, which the per-address brake leaves out.
  http::Response Login(const std::string& email, const std::string& password,
                       const std::string& address = {}) const {
    http::Request request;
    request.method = "POST";
    request.body = ordered_json{{"email", email}, {"password", password}}.dump();
    request.remote_address = address;
    http::Response response;
    handler_->Login(request, response);
    return response;
  }

  // The claims count from the current time, so two calls can give different tokens. A test about
  // one and the same token has to keep the string.
  std::string Token() const {
    return testsupport::ForgeToken({{"alg", "HS256"}, {"typ", "JWT"}},
                                   testsupport::TokenClaims(user_id_.ToString()), kSecret);
  }
  http::Request WithToken(const std::string& token) const {
    http::Request request;
    request.headers.Add("Authorization", "Bearer " + token);
    return request;
  }
  http::Request WithToken() const { return WithToken(Token()); }

  // The guard's answer, and whether it let the request through.
  std::pair<http::Response, bool> Guard() const { return Guard(Token()); }
  // The continuation only sets passed, so a refusal shows twice: passed stays false and the
  // response holds the guard's answer.
  std::pair<http::Response, bool> Guard(const std::string& token) const {
    http::Request request = WithToken(token);
    http::Response response;
    bool passed = false;
    guard_->RequireAuth()(request, response, [&] { passed = true; });
    return {response, passed};
  }

  // Throws on a body that is not JSON, which fails the test.
  static ordered_json Body(const http::Response& response) {
    return ordered_json::parse(response.body);
  }

  // A little ahead, so that a token forged at the next second is already valid.
  std::shared_ptr<testsupport::FixedClock> clock_ =
      std::make_shared<testsupport::FixedClock>(util::Now() + std::chrono::seconds(2));
  std::shared_ptr<NiceMock<testsupport::MockUserRepository>> users_ =
      std::make_shared<NiceMock<testsupport::MockUserRepository>>();
  // Ties the parts together: forged tokens name this id, stored users carry it, and the
  // expectations on reloads match it.
  util::Uuid user_id_ = util::Uuid::NewV4();
  std::shared_ptr<handler::AuthHandler> handler_;
  std::shared_ptr<middleware::AuthMiddleware> guard_;
};

// A 401 tells the client to drop its token, so it is right only when the user is gone or
// deactivated. When the user could not be read, the token may still be good and the answer has to
// be a 500.
TEST_F(AuthAnswersTest, GuardAnswersAFailedUserReloadAsTheServersNotTheTokens) {
  // Sets no is_active, so the deactivated case rests on the field being false by default.
  entities::TokenHolder inactive;
  inactive.id = user_id_;
  const ordered_json invalid_token = {{"error", "auth_error"},
                                      {"message", "Invalid or expired token"},
                                      {"details", {{"entity", "auth_handler"}}},
                                      {"code", 401}};
  // Differs from kServiceUnavailable by its details: the guard names an entity, the handler's own
  // answers do not.
  const ordered_json unavailable = {{"error", "service_unavailable"},
                                    {"message", "Service temporarily unavailable"},
                                    {"details", {{"entity", "auth_handler"}}},
                                    {"code", 500}};
  struct Case {
    const char* name;
    // A Result, not an Error, because the deactivated case is a successful read of a user who must
    // still be refused.
    util::Result<entities::TokenHolder> reload;
    int status;
    ordered_json body;
  };
  const std::vector<Case> cases = {
      {"database unavailable", Unavailable(), 500, unavailable},
      {"statement failed", BrokenStatement(), 500, unavailable},
      {"no such user", util::NotFoundError(), 401, invalid_token},
      {"deactivated", inactive, 401, invalid_token},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round adds a new expectation. The mock tries the newest first, so the used-up ones of
    // earlier rounds do not get in the way.
    EXPECT_CALL(*users_, GetTokenHolder(_, _, user_id_)).WillOnce(Return(c.reload));
    const auto [response, passed] = Guard();
    EXPECT_FALSE(passed);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(Body(response), c.body);
  }
}

TEST_F(AuthAnswersTest, GuardLetsAnActiveUserThrough) {
  entities::TokenHolder holder;
  holder.id = user_id_;
  holder.is_active = true;
  holder.role = entities::kRoleAdmin;
  EXPECT_CALL(*users_, GetTokenHolder(_, _, user_id_)).WillOnce(Return(holder));
  EXPECT_TRUE(Guard().second);
}

// A token verified once is remembered, but its times count on every use, and
// only the service that verified it (with its secret) remembers it.
TEST_F(AuthAnswersTest, ARememberedTokenStillExpiresAndBelongsToItsSecret) {
  entities::TokenHolder holder;
  holder.id = user_id_;
  holder.is_active = true;
  EXPECT_CALL(*users_, GetTokenHolder(_, _, user_id_)).WillRepeatedly(Return(holder));
  // The token is forged about 2 seconds behind this clock and lives 3600 seconds. Two hours later
  // is therefore past its exp, and 30 seconds earlier is before its nbf.
  const util::Timestamp now = clock_->Now();
  const std::string token = Token();
  EXPECT_TRUE(Guard(token).second);
  clock_->Set(now + std::chrono::hours(2));
  const auto [expired, passed] = Guard(token);
  EXPECT_FALSE(passed);
  EXPECT_EQ(expired.status, 401);
  clock_->Set(now - std::chrono::seconds(30));
  EXPECT_FALSE(Guard(token).second) << "used before its nbf";
  // Back inside the valid span the same token passes again: a refusal for its times must not mark
  // it as bad.
  clock_->Set(now);
  EXPECT_TRUE(Guard(token).second);

  auto processor = std::make_shared<processor::UserProcessorImpl>(
      std::make_shared<testsupport::NoStatementsDatabase>(), users_, nullptr, nullptr);
  // Shares the processor, users and clock with the fixture's service, so the refusal can come only
  // from the other secret.
  service::AuthServiceImpl other_secret(processor, clock_, "another-secret",
                                        service::kTokenLifetime);
  // Asks the service directly, since the guard would replace this message with its general
  // "Invalid or expired token".
  const util::Result<entities::TokenHolder> refused = other_secret.Authenticate(token);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "invalid token: signature is invalid");
}

// These endpoints are called without the guard and read the user themselves, through
// GetByIDInAnyOrganization instead of GetTokenHolder, so they need their own check that a failed
// read is no 401.
TEST_F(AuthAnswersTest, TokenEndpointsAnswerAFailedUserReloadAsTheServers) {
  using Method = void (handler::AuthHandler::*)(http::Request&, http::Response&) const;
  const std::vector<std::pair<const char*, Method>> endpoints = {
      {"validate", &handler::AuthHandler::ValidateToken},
      {"profile", &handler::AuthHandler::GetProfile},
      {"refresh", &handler::AuthHandler::RefreshToken},
  };
  struct Case {
    const char* name;
    util::Error reload;
    int status;
    ordered_json body;
  };
  const std::vector<Case> cases = {
      {"database unavailable", Unavailable(), 500, kServiceUnavailable},
      {"statement failed", BrokenStatement(), 500, kServiceUnavailable},
      {"no such user", util::NotFoundError(), 401, Refused("user not found: record not found")},
  };
  for (const auto& [endpoint, method] : endpoints) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " on " + endpoint);
      // Each of the 9 pairs of endpoint and case must read the user exactly once.
      EXPECT_CALL(*users_, GetByIDInAnyOrganization(_, user_id_)).WillOnce(Return(c.reload));
      http::Request request = WithToken();
      http::Response response;
      ((*handler_).*method)(request, response);
      EXPECT_EQ(response.status, c.status);
      EXPECT_EQ(Body(response), c.body);
    }
  }
}

// An unknown e-mail gets the same body as a wrong password, so the answer does not tell which
// e-mails have an account.
TEST_F(AuthAnswersTest, SignInAnswersAFailedUserReadAsTheServersNotTheCredentials) {
  struct Case {
    const char* name;
    util::Error read;
    int status;
    ordered_json body;
  };
  const std::vector<Case> cases = {
      {"database unavailable", Unavailable(), 500, kServiceUnavailable},
      {"statement failed", BrokenStatement(), 500, kServiceUnavailable},
      {"unknown e-mail", util::NotFoundError(), 401, Refused("invalid credentials")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_CALL(*users_, GetByEmail(_, "a@example.com")).WillOnce(Return(c.read));
    const http::Response response = Login("a@example.com", "whatever");
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(Body(response), c.body);
  }
}

// Bcrypt ignores what follows its input limit, so a longer text that starts with the right
// password would match the hash. The sign-in has to refuse it by length, with the same answer as
// any wrong password.
TEST_F(AuthAnswersTest, SignInComparesNoMoreThanTheBytesBcryptReads) {
  const std::string password(config::kMaxPasswordBytes, 'p');
  // A default action, not an expectation: whether an overlong password still leads to a read is
  // left open.
  ON_CALL(*users_, GetByEmail(_, "a@example.com"))
      .WillByDefault(Return(StoredUser("a@example.com", password)));
  EXPECT_EQ(Login("a@example.com", password).status, 200);
  for (const std::string& longer : {password + "p", password + "anything else"}) {
    SCOPED_TRACE(longer.size());
    const http::Response response = Login("a@example.com", longer);
    EXPECT_EQ(response.status, 401);
    EXPECT_EQ(Body(response), Refused("invalid credentials"));
  }
}

TEST_F(AuthAnswersTest, FailedSignInsPerEmailAreLimitedUntilTheWindowMoves) {
  Build(/*per_email=*/2);
  // Two failures and, once the window moved, a success: a limited attempt is
  // neither read nor hashed.
  EXPECT_CALL(*users_, GetByEmail(_, "a@example.com"))
      .Times(3)
      .WillRepeatedly(Return(StoredUser("a@example.com", "right-password")));
  EXPECT_CALL(*users_, GetByEmail(_, "b@example.com")).WillOnce(Return(util::NotFoundError()));

  EXPECT_EQ(Login("a@example.com", "wrong").status, 401);
  // The failures now lie at 0 and 15 seconds. The first leaves the window at 60, so at 15 a
  // limited attempt is told to wait 60 - 15 = 45.
  clock_->Set(clock_->Now() + std::chrono::seconds(15));
  EXPECT_EQ(Login("a@example.com", "wrong").status, 401);
  // The right password too: answering it otherwise would tell a guesser when they found it.
  for (const char* password : {"wrong", "right-password"}) {
    SCOPED_TRACE(password);
    const http::Response limited = Login("a@example.com", password);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.headers.Get("Retry-After"), "45");
    EXPECT_EQ(Body(limited), kTooManyAttempts);
  }
  // Other e-mails are answered as before.
  EXPECT_EQ(Body(Login("b@example.com", "wrong")), Refused("invalid credentials"));

  // Now at 60 seconds: the failure at 0 has just left the window and the one at 15 still counts,
  // so 1 of 2 is used and the sign-in goes through.
  clock_->Set(clock_->Now() + std::chrono::seconds(45));
  EXPECT_EQ(Login("a@example.com", "right-password").status, 200);
}

TEST_F(AuthAnswersTest, ASuccessfulSignInOrAServerFailureDoesNotCount) {
  Build(/*per_email=*/2);
  const entities::User stored = StoredUser("a@example.com", "right-password");
  {
    ::testing::InSequence in_order;
    // The reads in order: three find the user, three fail, one finds the user. That makes 7 reads
    // for 8 sign-ins, because the last is refused before any read.
    EXPECT_CALL(*users_, GetByEmail(_, "a@example.com")).Times(3).WillRepeatedly(Return(stored));
    EXPECT_CALL(*users_, GetByEmail(_, "a@example.com"))
        .Times(3)
        .WillRepeatedly(Return(Unavailable()));
    EXPECT_CALL(*users_, GetByEmail(_, "a@example.com")).WillOnce(Return(stored));
  }
  EXPECT_EQ(Login("a@example.com", "wrong").status, 401);
  EXPECT_EQ(Login("a@example.com", "right-password").status, 200);  // forgets the failure
  EXPECT_EQ(Login("a@example.com", "wrong").status, 401);
  // Three server failures exceed the limit of 2, so if they counted, the next sign-in would get
  // 429 instead of 401.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Login("a@example.com", "wrong").status, 500) << i;
  // The second counted failure after the success, which uses up the limit; the next attempt is
  // refused.
  EXPECT_EQ(Login("a@example.com", "wrong").status, 401);
  EXPECT_EQ(Login("a@example.com", "wrong").status, 429);
}

TEST_F(AuthAnswersTest, ASignInThatFindsNoSlotInTimeIsAnsweredAsTheServersFailure) {
  // One allowed failure means one slot per e-mail, and the wait for it is cut to 20 ms so that the
  // second sign-in gives up quickly.
  Build(/*per_email=*/1, /*per_address=*/0, /*sign_ups=*/0, std::chrono::milliseconds(20));
  std::promise<void> reading;
  std::promise<void> release;
  EXPECT_CALL(*users_, GetByEmail(_, "a@example.com"))
      .WillOnce(::testing::InvokeWithoutArgs([&]() -> util::Result<entities::User> {
        // Reports that the first sign-in is inside its read, and so holds the slot, then blocks
        // there until the test releases it.
        reading.set_value();
        release.get_future().wait();
        return util::NotFoundError();
      }));
  std::thread first([&] { EXPECT_EQ(Login("a@example.com", "wrong").status, 401); });
  // Without this wait the second sign-in could take the slot first and block in the mock on this
  // thread, the one that has to set release.
  reading.get_future().wait();
  // The e-mail's one slot is taken by the first guess until its answer.
  const http::Response busy = Login("a@example.com", "wrong");
  EXPECT_EQ(busy.status, 500);
  // Nothing has been counted yet, so there is no window to wait for, unlike with a 429.
  EXPECT_EQ(busy.headers.Get("Retry-After"), "");
  EXPECT_EQ(Body(busy), kServiceUnavailable);
  // Must come before the join, since the first thread is waiting for it.
  release.set_value();
  first.join();
  // Only the first guess counted, and it used up the e-mail's failures.
  EXPECT_EQ(Login("a@example.com", "right-password").status, 429);
}

TEST_F(AuthAnswersTest, FailedSignInsPerAddressAreLimitedWhenTurnedOn) {
  // The per-e-mail brake is off and the e-mails differ, so a refusal here can come only from the
  // address.
  Build(/*per_email=*/0, /*per_address=*/2);
  ON_CALL(*users_, GetByEmail(_, _)).WillByDefault(Return(util::NotFoundError()));
  EXPECT_EQ(Login("a@example.com", "x", "192.0.2.1").status, 401);
  EXPECT_EQ(Login("b@example.com", "x", "192.0.2.1").status, 401);
  const http::Response limited = Login("c@example.com", "x", "192.0.2.1");
  EXPECT_EQ(limited.status, 429);
  // The clock has not moved since the first failure, so the whole window is left.
  EXPECT_EQ(limited.headers.Get("Retry-After"), "60");
  EXPECT_EQ(Body(limited), kTooManyAttempts);
  EXPECT_EQ(Login("c@example.com", "x", "192.0.2.2").status, 401);
  // Without a known address only the per-e-mail limit applies (off here).
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Login("c@example.com", "x").status, 401) << i;
}

TEST_F(AuthAnswersTest, SignUpsPerAddressAreLimitedWhenTurnedOn) {
  Build(/*per_email=*/10, /*per_address=*/0, /*sign_ups=*/1);
  // Taken from the guard that Build just made. One middleware serves every call below, so they
  // share its counts.
  const http::Middleware limit = guard_->LimitSignUps();
  const auto sign_up = [&](const std::string& address) {
    http::Request request;
    request.remote_address = address;
    http::Response response;
    bool passed = false;
    limit(request, response, [&] { passed = true; });
    return std::make_pair(response, passed);
  };
  EXPECT_TRUE(sign_up("192.0.2.1").second);
  // The first sign-up used the limit of 1 merely by being let through: here attempts count, not
  // failures. Retry-After is the full hour, as the clock stands still.
  const auto [limited, passed] = sign_up("192.0.2.1");
  EXPECT_FALSE(passed);
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.headers.Get("Retry-After"), "3600");
  EXPECT_EQ(limited.body,
            R"({"success":false,"data":null,"errors":[{"code":"429","entity":"request",)"
            R"("cause":"too many sign-ups from this address, try again later"}]})");
  EXPECT_TRUE(sign_up("192.0.2.2").second);
  // Twice without an address: were the empty text counted as an address, the second would be
  // refused.
  EXPECT_TRUE(sign_up("").second);
  EXPECT_TRUE(sign_up("").second);
}

TEST_F(AuthAnswersTest, SignUpsAreNotLimitedByDefault) {
  // SetUp's Build leaves sign_ups at 0, so even 100 from one address pass.
  const http::Middleware limit = guard_->LimitSignUps();
  for (int i = 0; i < 100; ++i) {
    http::Request request;
    request.remote_address = "192.0.2.1";
    http::Response response;
    bool passed = false;
    limit(request, response, [&] { passed = true; });
    ASSERT_TRUE(passed) << i;
  }
}

}  // namespace
