#include "internal/handler/auth_handler.h"

#include <chrono>
#include <string>
#include <variant>

#include "internal/util/bearer_token.h"
#include "internal/util/http_util.h"
#include "internal/util/record_reply.h"
#include "internal/util/string_util.h"

namespace handler {
namespace {

util::RecordReply ReplyOf(http::Response& response, std::string_view method) {
  return util::RecordReply(response, "AuthHandler::" + std::string(method));
}

void WriteBindingError(const util::RecordReply& reply, std::string message) {
  reply.Error(400, "validation_error", std::move(message),
              contract::Json{{"entity", "auth_handler"}, {"error_code", "303"}});
}

void WriteUnauthorized(const util::RecordReply& reply, std::string message) {
  reply.Error(401, "error", std::move(message));
}

// A refusal, or (for a failure of the server) a 500 that tells the client its
// credentials may well be right.
void WriteFailure(const util::RecordReply& reply, const util::Error& error) {
  if (error.IsUnavailable()) {
    reply.Error(500, "service_unavailable", "Service temporarily unavailable");
    return;
  }
  WriteUnauthorized(reply, error.message);
}

void WriteTooManyAttempts(const util::RecordReply& reply, http::Response& response,
                          std::chrono::seconds retry_after) {
  response.headers.Set("Retry-After", std::to_string(retry_after.count()));
  reply.Error(429, "too_many_requests", "too many failed sign-in attempts, try again later");
}

// The bearer token, or a 401 "Token is required" answer and nullopt.
std::optional<std::string> RequireToken(const http::Request& request,
                                        const util::RecordReply& reply) {
  std::optional<std::string> token = util::ExtractBearerToken(request.headers.Get("Authorization"));
  if (!token.has_value()) {
    reply.LogError("token is required");
    WriteUnauthorized(reply, "Token is required");
  }
  return token;
}

}  // namespace

void AuthHandler::Login(http::Request& request, http::Response& response) const {
  const util::RecordReply reply = ReplyOf(response, "Login");
  util::Result<contract::LoginRequest> body = contract::LoginRequest::FromJson(request.body);
  if (!body.ok()) {
    reply.LogError("request binding failed", body.error());
    WriteBindingError(reply, "Invalid request body");
    return;
  }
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
  if (const auto* retry_after = std::get_if<std::chrono::seconds>(&attempt)) {
    reply.LogError("Too many failed sign-in attempts for user = " + body->email);
    WriteTooManyAttempts(reply, response, *retry_after);
    return;
  }
  if (const auto* busy = std::get_if<util::Error>(&attempt)) {
    reply.LogError("Failed to login", *busy);
    WriteFailure(reply, *busy);
    return;
  }
  auto& slots = std::get<SignInBrake::Attempt>(attempt);
  util::Result<contract::LoginResponse> login = auth_service_->Login(*body);
  if (!login.ok()) {
    // A failure of the server leaves the attempt uncounted.
    if (!login.error().IsUnavailable()) slots.Failed();
    reply.LogError("Failed to login", login.error());
    WriteFailure(reply, login.error());
    return;
  }
  slots.Succeeded();
  reply.LogInfo("Successfully logged in user = " + body->email);
  util::HandleResponse(response, request, contract::Response::Success(login->ToJson()),
                       reply.label());
}

void AuthHandler::Logout(http::Request& request, http::Response& response) const {
  const util::RecordReply reply = ReplyOf(response, "Logout");
  const std::optional<std::string> token = RequireToken(request, reply);
  if (!token.has_value()) return;
  if (util::Status done = auth_service_->Logout(*token); !done.ok()) {
    reply.LogError("Failed to logout", done.error());
    WriteUnauthorized(reply, done.error().message);
    return;
  }
  reply.LogInfo("Successfully logged out");
  reply.Success(200, "Successfully logged out");
}

void AuthHandler::RefreshToken(http::Request& request, http::Response& response) const {
  const util::RecordReply reply = ReplyOf(response, "RefreshToken");
  const std::optional<std::string> token = RequireToken(request, reply);
  if (!token.has_value()) return;
  util::Result<contract::LoginResponse> refreshed = auth_service_->RefreshToken(*token);
  if (!refreshed.ok()) {
    reply.LogError("Failed to refresh token", refreshed.error());
    WriteFailure(reply, refreshed.error());
    return;
  }
  reply.LogInfo("Successfully refreshed token for user = " + refreshed->user.email);
  reply.Json(200, refreshed->ToJson());
}

void AuthHandler::ValidateToken(http::Request& request, http::Response& response) const {
  AnswerTokenUser(request, response, "ValidateToken");
}

void AuthHandler::GetProfile(http::Request& request, http::Response& response) const {
  AnswerTokenUser(request, response, "GetProfile");
}

void AuthHandler::AnswerTokenUser(http::Request& request, http::Response& response,
                                  std::string_view method) const {
  const util::RecordReply reply = ReplyOf(response, method);
  const std::optional<std::string> token = RequireToken(request, reply);
  if (!token.has_value()) return;
  util::Result<contract::UserResponse> user = auth_service_->ValidateToken(*token);
  const bool is_profile = method == "GetProfile";
  if (!user.ok()) {
    reply.LogError(is_profile ? "Failed to get profile" : "Failed to validate token", user.error());
    WriteFailure(reply, user.error());
    return;
  }
  reply.LogInfo((is_profile ? "Successfully retrieved profile for user = "
                            : "Successfully validated token for user = ") +
                user->email);
  reply.Json(200, user->ToJson());
}

}  // namespace handler
