/*
 * Serves sign-in, sign-out, token refresh and token lookup by calling auth_service_ and turning
 * its results into answers. Login checks the body, asks sign_in_brake_ for an attempt, and tells
 * it how the attempt ended. The other operations take the bearer token from the Authorization
 * header through RequireToken and stop if there is none. Failures of the service go to
 * AnswerRecordFailure with the table of their operation. Token validation and the profile share
 * AnswerTokenUser.
 */
#include "internal/handler/auth_handler.h"

#include <chrono>
#include <string>
#include <variant>

#include "internal/handler/failure_answers.h"
#include "internal/handler/record_reply.h"
#include "internal/handler/reply.h"
#include "internal/util/bearer_token.h"
#include "internal/util/string_util.h"

namespace handler {
namespace {

// The method name becomes the label, as in "AuthHandler::Login", which Login also passes on to
// HandleResponse.
handler::RecordReply ReplyOf(http::Response& response, std::string_view method) {
  return handler::RecordReply(response, "AuthHandler::" + std::string(method));
}

// The error_code is fixed text in the answer's details and is separate from the HTTP status, 400.
void WriteBindingError(const handler::RecordReply& reply, std::string message) {
  reply.Error(400, "validation_error", std::move(message),
              contract::Json{{"entity", "auth_handler"}, {"error_code", "303"}});
}

void WriteUnauthorized(const handler::RecordReply& reply, std::string message) {
  reply.Error(401, "error", std::move(message));
}

// Every failure is a refusal of the credentials or the token, answered 401
// with the error's own message, except a failure of the server: its 500 tells
// the client that its credentials may well be right.
constexpr RecordOperationFailures TokenFailures(std::string_view log_text) {
  // The same answer serves failed and refused, so a client cannot tell the two apart by status or
  // error name. Only unavailable replaces the error's own message with a fixed one.
  const RecordFailureAnswer unauthorized{
      .status = 401, .error = "error", .log_text = log_text, .coded = true};
  return {.failed = unauthorized,
          .refused = unauthorized,
          .unavailable = RecordFailureAnswer{.status = 500,
                                             .error = "service_unavailable",
                                             .log_text = log_text,
                                             .message = "Service temporarily unavailable",
                                             .coded = true}};
}

// These tables differ only in their log text. They hold views, not copies, so the texts must
// outlive them, as string literals do.
constexpr RecordOperationFailures kLoginFailures = TokenFailures("Failed to login");
constexpr RecordOperationFailures kLogoutFailures = TokenFailures("Failed to logout");
constexpr RecordOperationFailures kRefreshFailures = TokenFailures("Failed to refresh token");
constexpr RecordOperationFailures kValidateFailures = TokenFailures("Failed to validate token");
constexpr RecordOperationFailures kProfileFailures = TokenFailures("Failed to get profile");

void WriteTooManyAttempts(const handler::RecordReply& reply, http::Response& response,
                          std::chrono::seconds retry_after) {
  // Retry-After takes a plain number of seconds: a wait of two minutes is sent as "120".
  response.headers.Set("Retry-After", std::to_string(retry_after.count()));
  reply.Error(429, "too_many_requests", "too many failed sign-in attempts, try again later");
}

// The bearer token, or a 401 "Token is required" answer and nullopt.
std::optional<std::string> RequireToken(const http::Request& request,
                                        const handler::RecordReply& reply) {
  // On nullopt the answer has already been written, so the caller must return without writing
  // another.
  std::optional<std::string> token = util::ExtractBearerToken(request.headers.Get("Authorization"));
  if (!token.has_value()) {
    reply.LogError("token is required");
    WriteUnauthorized(reply, "Token is required");
  }
  return token;
}

}  // namespace

void AuthHandler::Login(http::Request& request, http::Response& response) const {
  const handler::RecordReply reply = ReplyOf(response, "Login");
  // The checks run in the order body, email, password, and the first that fails is the only one
  // reported. None of these refusals reaches the brake, so they do not count as attempts.
  util::Result<contract::LoginRequest> body = contract::LoginRequest::FromJson(request.body);
  if (!body.ok()) {
    reply.LogError("request binding failed", body.error());
    WriteBindingError(reply, "Invalid request body");
    return;
  }
  // Trimming serves the test alone: an email of spaces is refused, but one with spaces around it
  // goes on to the brake and the service exactly as sent. The password is treated the same way.
  if (util::TrimSpace(body->email).empty()) {
    reply.LogError("email is required");
    WriteBindingError(reply, "Email is required");
    return;
  }
  if (util::TrimSpace(body->password).empty()) {
    reply.LogError("password is required");
    WriteBindingError(reply, "Password is required");
    return;
  }
  // Checked before the user is read or the password hashed: a refused guess costs nothing.
  std::variant<SignInBrake::Attempt, std::chrono::seconds, util::Error> attempt =
      sign_in_brake_.Begin(body->email, request.remote_address);
  // Begin gives one of three things: an attempt to carry on with, the time to wait, or an error.
  // The last two must return here, before the attempt is taken out.
  if (const auto* retry_after = std::get_if<std::chrono::seconds>(&attempt)) {
    reply.LogError("Too many failed sign-in attempts for user = " + body->email);
    WriteTooManyAttempts(reply, response, *retry_after);
    return;
  }
  // An error of the brake itself is answered from the same table as a failed login, so clients see
  // one set of answers.
  if (const auto* busy = std::get_if<util::Error>(&attempt)) {
    return AnswerRecordFailure(reply, kLoginFailures, *busy);
  }
  // std::get throws if the variant holds anything else, so a new outcome of Begin needs its own
  // branch above. The reference leaves the attempt inside the variant, where it lives until Login
  // returns, through the password check.
  auto& slots = std::get<SignInBrake::Attempt>(attempt);
  util::Result<contract::LoginResponse> login = auth_service_->Login(*body);
  if (!login.ok()) {
    // A failure of the server leaves the attempt uncounted.
    if (!login.error().IsUnavailable()) slots.Failed();
    return AnswerRecordFailure(reply, kLoginFailures, login.error());
  }
  // Each attempt is reported at most once: Succeeded here, Failed for refused credentials, and
  // neither when the server was unavailable.
  slots.Succeeded();
  reply.LogInfo("Successfully logged in user = " + body->email);
  // The login is wrapped by contract::Response::Success, whereas RefreshToken sends its JSON bare,
  // so the two answers differ in shape though both carry a LoginResponse.
  handler::HandleResponse(response, request, contract::Response::Success(login->ToJson()),
                          reply.label());
}

void AuthHandler::Logout(http::Request& request, http::Response& response) const {
  const handler::RecordReply reply = ReplyOf(response, "Logout");
  const std::optional<std::string> token = RequireToken(request, reply);
  if (!token.has_value()) return;
  // The status carries no value, so success is answered with a fixed text.
  if (util::Status done = auth_service_->Logout(*token); !done.ok()) {
    return AnswerRecordFailure(reply, kLogoutFailures, done.error());
  }
  reply.LogInfo("Successfully logged out");
  reply.Success(200, "Successfully logged out");
}

void AuthHandler::RefreshToken(http::Request& request, http::Response& response) const {
  const handler::RecordReply reply = ReplyOf(response, "RefreshToken");
  const std::optional<std::string> token = RequireToken(request, reply);
  if (!token.has_value()) return;
  util::Result<contract::LoginResponse> refreshed = auth_service_->RefreshToken(*token);
  if (!refreshed.ok()) return AnswerRecordFailure(reply, kRefreshFailures, refreshed.error());
  // The email comes from the refreshed login because the request brings only a token.
  reply.LogInfo("Successfully refreshed token for user = " + refreshed->user.email);
  reply.Json(200, refreshed->ToJson());
}

void AuthHandler::ValidateToken(http::Request& request, http::Response& response) const {
  // The name passed here sets the label and also picks the failure table and log text in
  // AnswerTokenUser.
  AnswerTokenUser(request, response, "ValidateToken");
}

void AuthHandler::GetProfile(http::Request& request, http::Response& response) const {
  AnswerTokenUser(request, response, "GetProfile");
}

void AuthHandler::AnswerTokenUser(http::Request& request, http::Response& response,
                                  std::string_view method) const {
  const handler::RecordReply reply = ReplyOf(response, method);
  const std::optional<std::string> token = RequireToken(request, reply);
  if (!token.has_value()) return;
  util::Result<contract::UserResponse> user = auth_service_->ValidateToken(*token);
  // The match is exact, so the name passed by GetProfile must change together with this text; any
  // other name gets the validation texts. Both operations make the same service call and return
  // the same user JSON.
  const bool is_profile = method == "GetProfile";
  if (!user.ok()) {
    return AnswerRecordFailure(reply, is_profile ? kProfileFailures : kValidateFailures,
                               user.error());
  }
  reply.LogInfo((is_profile ? "Successfully retrieved profile for user = "
                            : "Successfully validated token for user = ") +
                user->email);
  reply.Json(200, user->ToJson());
}

}  // namespace handler
