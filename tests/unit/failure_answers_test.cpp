// Failures answered by kind through a domain's table.
#include "internal/handler/failure_answers.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/http/http_types.h"

namespace {

// An empty cause in a row means that the error's own message is sent; a filled one replaces it. So
// a missing unit always reads "Unit not found", while a failed read shows its own text under code
// 900. No refused row is set here, which leaves refusals to the shared default.
constexpr handler::OperationFailures kGet{
    .failed = {.code = "900", .entity = "unit_service", .cause = {}, .log_text = "get failed"},
    .not_found =
        handler::FailureAnswer{
            .code = "404", .entity = "request", .cause = "Unit not found", .log_text = {}},
};

// Runs AnswerFailure on a fresh response and hands back both results, the body as return value and
// the status through the pointer. The pointer is written unconditionally, so it must not be null.
std::string Answer(const handler::OperationFailures& failures, const util::Error& error,
                   int* status) {
  http::Request request;
  http::Response response;
  handler::AnswerFailure(response, request, failures, error, "UnitHandler::GetByID");
  *status = response.status;
  return response.body;
}

// Three routes through one table: not found takes its own row (404), unavailable has no row here
// and falls back to the failed row (code 900, status 500), and a refusal gets the default answer
// with code 310, entity "request" and status 400.
TEST(FailureAnswers, EachKindTakesItsRow) {
  struct Case {
    util::Error error;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {util::NotFoundError(), 404,
       R"({"success":false,"data":null,"errors":[{"code":"404","entity":"request","cause":"Unit not found"}]})"},
      {util::Error("failed to get unit: database unavailable", util::ErrorKind::kUnavailable), 500,
       R"({"success":false,"data":null,"errors":[{"code":"900","entity":"unit_service","cause":"failed to get unit: database unavailable"}]})"},
      // A refusal by rule is the client's mistake wherever the domain names no row of its own.
      {util::Error("a product has at most 200 variants", util::ErrorKind::kRefused), 400,
       R"({"success":false,"data":null,"errors":[{"code":"310","entity":"request","cause":"a product has at most 200 variants"}]})"},
  };
  for (const Case& c : cases) {
    int status = 0;
    // Answer fills status during this check, so the status comparison has to come after it;
    // swapped, it would compare the initial 0.
    EXPECT_EQ(Answer(kGet, c.error, &status), c.body) << c.error.message;
    EXPECT_EQ(status, c.status) << c.error.message;
  }
}

// The same kind of error that gave 400 through kGet gives 500 here, because the table's own row
// names "internal_error" and the status follows from the code. The row has no cause, so the
// error's message is still the one shown.
TEST(FailureAnswers, ADomainsOwnRefusalRowWins) {
  constexpr handler::OperationFailures kOrders{
      .failed = {.code = "internal_error", .entity = "OrderHandler::CreateOrder"},
      .refused =
          handler::FailureAnswer{.code = "internal_error", .entity = "OrderHandler::CreateOrder"},
  };
  int status = 0;
  EXPECT_EQ(
      Answer(kOrders, util::Error("validation error: x", util::ErrorKind::kRefused), &status),
      R"({"success":false,"data":null,"errors":[{"code":"internal_error","entity":"OrderHandler::CreateOrder","cause":"validation error: x"}]})");
  EXPECT_EQ(status, 500);
}

// The record kind: the failed row's status and text with the error's own
// message and code 0; a refusal by rule is the client's mistake.
TEST(FailureAnswers, RecordRowsByKind) {
  // There is no row for not found, so a missing outlet is answered with the failed row's 500 and
  // not with 404. Without .coded the "code" field stays 0 whatever the status is.
  constexpr handler::RecordOperationFailures kRead{
      .failed = {.status = 500, .error = "Failed to get printer settings"}};
  struct Case {
    util::Error error;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {util::Error("outlet not found: record not found", util::ErrorKind::kNotFound), 500,
       R"({"error":"Failed to get printer settings","message":"outlet not found: record not found","code":0})"},
      {util::Error("outlet is closed", util::ErrorKind::kRefused), 400,
       R"({"error":"Failed to get printer settings","message":"outlet is closed","code":0})"},
  };
  for (const Case& c : cases) {
    http::Response response;
    // The reply is bound to the response and writes through it: AnswerRecordFailure receives just
    // the reply, yet the results are read from response afterwards. The response must outlive the
    // reply.
    const handler::RecordReply reply(response, "OutletSettingHandler::GetPrinterSettings");
    handler::AnswerRecordFailure(reply, kRead, c.error);
    EXPECT_EQ(response.status, c.status) << c.error.message;
    EXPECT_EQ(response.body, c.body) << c.error.message;
  }
}

// The other record rows: a row without an "error" puts the error's own message
// there and leaves "message" empty (users); a row may name both texts, carry
// the status as its code, and answer an unavailable server apart (sign-in).
TEST(FailureAnswers, RecordRowsNameTheirTextsAndCode) {
  // "error" is the literal text sent in the "error" field. The row names no message, so the
  // error's own message fills that field, and .coded repeats 401 in "code".
  constexpr handler::RecordFailureAnswer kUnauthorized{
      .status = 401, .error = "error", .coded = true};
  // A refusal without a row of its own changes the status to 400 but keeps the failed row's form:
  // "user is locked" stays in "error", "message" stays empty, and the code follows the new status,
  // 400 and not 500.
  constexpr handler::RecordOperationFailures kUsers{.failed = {.status = 500, .coded = true}};
  // The refused row is needed although it equals the failed one: without it a refusal would turn
  // into 400, as kUsers shows. Not found has no row and takes the failed 401, so an unknown user
  // gets the same status as a wrong password. The unavailable row has a fixed message, which keeps
  // "connection refused" out of the answer.
  constexpr handler::RecordOperationFailures kSignIn{
      .failed = kUnauthorized,
      .refused = kUnauthorized,
      .unavailable = handler::RecordFailureAnswer{.status = 500,
                                                  .error = "service_unavailable",
                                                  .message = "Service temporarily unavailable",
                                                  .coded = true}};
  struct Case {
    // A reference, so the tables must live as long as the cases; the named constants above do, to
    // the end of the test.
    const handler::RecordOperationFailures& failures;
    util::Error error;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {kUsers, util::Error("user not found: record not found", util::ErrorKind::kNotFound), 500,
       R"({"error":"user not found: record not found","message":"","code":500})"},
      {kUsers, util::Error("user is locked", util::ErrorKind::kRefused), 400,
       R"({"error":"user is locked","message":"","code":400})"},
      {kSignIn, util::Error("invalid credentials"), 401,
       R"({"error":"error","message":"invalid credentials","code":401})"},
      {kSignIn, util::Error("user not found: record not found", util::ErrorKind::kNotFound), 401,
       R"({"error":"error","message":"user not found: record not found","code":401})"},
      {kSignIn, util::Error("deactivated", util::ErrorKind::kRefused), 401,
       R"({"error":"error","message":"deactivated","code":401})"},
      {kSignIn, util::Error("connection refused", util::ErrorKind::kUnavailable), 500,
       R"({"error":"service_unavailable","message":"Service temporarily unavailable","code":500})"},
  };
  for (const Case& c : cases) {
    http::Response response;
    const handler::RecordReply reply(response, "AuthHandler::Login");
    handler::AnswerRecordFailure(reply, c.failures, c.error);
    EXPECT_EQ(response.status, c.status) << c.error.message;
    EXPECT_EQ(response.body, c.body) << c.error.message;
  }
}

}  // namespace
