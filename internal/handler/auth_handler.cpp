#include "internal/handler/auth_handler.h"

#include "internal/logger/app_logger.h"
#include "internal/util/bearer_token.h"
#include "internal/util/http_util.h"
#include "internal/util/string_util.h"

namespace handler {
namespace {

void WriteError(http::Response& response, int status, std::string error, std::string message,
                contract::Json details, std::string_view method) {
  contract::ErrorResponse body;
  body.error = std::move(error);
  body.message = std::move(message);
  body.details = std::move(details);
  body.code = status;
  util::WriteJson(response, status, body.ToJson(), method);
}

void WriteBindingError(http::Response& response, std::string message) {
  WriteError(response, 400, "validation_error", std::move(message),
             contract::Json{{"entity", "auth_handler"}, {"error_code", "303"}},
             "AuthHandler::Login");
}

void WriteUnauthorized(http::Response& response, std::string message, std::string_view method) {
  WriteError(response, 401, "error", std::move(message), contract::Json::object(), method);
}

std::string Label(std::string_view method) { return "AuthHandler::" + std::string(method); }

// The bearer token, or a 401 "Token is required" answer and nullopt.
std::optional<std::string> RequireToken(const http::Request& request, http::Response& response,
                                        std::string_view method) {
  std::optional<std::string> token = util::ExtractBearerToken(request.headers.Get("Authorization"));
  if (!token.has_value()) {
    logger::NonContext().Error(Label(method) + " -> token is required");
    WriteUnauthorized(response, "Token is required", Label(method));
  }
  return token;
}

}  // namespace

void AuthHandler::Login(http::Request& request, http::Response& response) const {
  util::Result<contract::LoginRequest> body = contract::LoginRequest::FromJson(request.body);
  if (!body.ok()) {
    logger::NonContext()
        .WithError(body.error())
        .Error("AuthHandler::Login -> request binding failed");
    WriteBindingError(response, "Invalid request body");
    return;
  }
  if (util::TrimSpace(body->email).empty()) {
    logger::NonContext().Error("AuthHandler::Login -> email is required");
    WriteBindingError(response, "Email is required");
    return;
  }
  if (util::TrimSpace(body->password).empty()) {
    logger::NonContext().Error("AuthHandler::Login -> password is required");
    WriteBindingError(response, "Password is required");
    return;
  }
  util::Result<contract::LoginResponse> login = auth_service_->Login(*body);
  if (!login.ok()) {
    logger::NonContext().WithError(login.error()).Error("AuthHandler::Login -> Failed to login");
    WriteUnauthorized(response, login.error().message, "AuthHandler::Login");
    return;
  }
  logger::NonContext().Info("AuthHandler::Login -> Successfully logged in user = " + body->email);
  util::HandleResponse(response, request, contract::Response::Success(login->ToJson()),
                       "AuthHandler::Login");
}

void AuthHandler::Logout(http::Request& request, http::Response& response) const {
  const std::optional<std::string> token = RequireToken(request, response, "Logout");
  if (!token.has_value()) return;
  if (util::Status done = auth_service_->Logout(*token); !done.ok()) {
    logger::NonContext().WithError(done.error()).Error("AuthHandler::Logout -> Failed to logout");
    WriteUnauthorized(response, done.error().message, "AuthHandler::Logout");
    return;
  }
  logger::NonContext().Info("AuthHandler::Logout -> Successfully logged out");
  util::WriteJson(response, 200, contract::SuccessResponse{"Successfully logged out", {}}.ToJson(),
                  "AuthHandler::Logout");
}

void AuthHandler::RefreshToken(http::Request& request, http::Response& response) const {
  const std::optional<std::string> token = RequireToken(request, response, "RefreshToken");
  if (!token.has_value()) return;
  util::Result<contract::LoginResponse> refreshed = auth_service_->RefreshToken(*token);
  if (!refreshed.ok()) {
    logger::NonContext()
        .WithError(refreshed.error())
        .Error("AuthHandler::RefreshToken -> Failed to refresh token");
    WriteUnauthorized(response, refreshed.error().message, "AuthHandler::RefreshToken");
    return;
  }
  logger::NonContext().Info(
      "AuthHandler::RefreshToken -> Successfully refreshed token for user = " +
      refreshed->user.email);
  util::WriteJson(response, 200, refreshed->ToJson(), "AuthHandler::RefreshToken");
}

void AuthHandler::ValidateToken(http::Request& request, http::Response& response) const {
  AnswerTokenUser(request, response, "ValidateToken");
}

void AuthHandler::GetProfile(http::Request& request, http::Response& response) const {
  AnswerTokenUser(request, response, "GetProfile");
}

void AuthHandler::AnswerTokenUser(http::Request& request, http::Response& response,
                                  std::string_view method) const {
  const std::optional<std::string> token = RequireToken(request, response, method);
  if (!token.has_value()) return;
  util::Result<contract::UserResponse> user = auth_service_->ValidateToken(*token);
  const bool is_profile = method == "GetProfile";
  if (!user.ok()) {
    logger::NonContext()
        .WithError(user.error())
        .Error(Label(method) +
               (is_profile ? " -> Failed to get profile" : " -> Failed to validate token"));
    WriteUnauthorized(response, user.error().message, Label(method));
    return;
  }
  logger::NonContext().Info(Label(method) +
                            (is_profile ? " -> Successfully retrieved profile for user = "
                                        : " -> Successfully validated token for user = ") +
                            user->email);
  util::WriteJson(response, 200, user->ToJson(), Label(method));
}

}  // namespace handler
