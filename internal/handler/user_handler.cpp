#include "internal/handler/user_handler.h"

#include <string>

#include "internal/appcontext/context_info.h"
#include "internal/constants/error_codes.h"
#include "internal/logger/app_logger.h"
#include "internal/util/http_util.h"
#include "internal/util/paging.h"
#include "internal/util/query_util.h"

namespace handler {
namespace {

constexpr std::string_view kValidatorEntity = "user_validator";

// Writes the answers of one handler method and names it in log lines.
class Reply {
 public:
  Reply(http::Response& response, std::string_view method)
      : response_(response), label_("UserHandler::" + std::string(method)) {}

  void Json(int status, const contract::Json& body) const {
    util::WriteJson(response_, status, body, label_);
  }

  void Message(int status, std::string message) const {
    Json(status, contract::SuccessResponse{std::move(message), std::nullopt}.ToJson());
  }

  // A refused request: the status follows the check's code.
  void Refuse(std::string_view log_text, const validator::ValidationFailure& failure,
              const util::Error& cause) const {
    LogError(log_text, cause);
    const int status = constants::HttpStatusForCode(failure.code);
    contract::ErrorResponse body;
    body.error = failure.message;
    body.details = contract::Json{{"entity", kValidatorEntity}, {"error_code", failure.code}};
    body.code = status;
    Json(status, body.ToJson());
  }

  void Refuse(std::string_view log_text, const validator::ValidationFailure& failure) const {
    Refuse(log_text, failure, util::Error(failure.message));
  }

  void ServiceFailed(std::string_view log_text, const util::Error& error) const {
    LogError(log_text, error);
    contract::ErrorResponse body;
    body.error = error.message;
    body.code = 500;
    Json(500, body.ToJson());
  }

  void Info(std::string_view text) const { logger::NonContext().Info(Line(text)); }

 private:
  void LogError(std::string_view text, const util::Error& error) const {
    logger::NonContext().WithError(error).Error(Line(text));
  }
  std::string Line(std::string_view text) const { return label_ + " -> " + std::string(text); }

  http::Response& response_;
  std::string label_;
};

// Decodes the body; on failure the answer is written and nullopt returned.
template <typename Body>
std::optional<Body> DecodeBody(const http::Request& request, const Reply& reply) {
  util::Result<Body> body = Body::FromJson(request.body);
  if (!body.ok()) {
    reply.Refuse("request binding failed",
                 {"Invalid request body", std::string(constants::kCodeMissingInput)}, body.error());
    return std::nullopt;
  }
  return std::move(body).value();
}

// The checked path id; on failure the answer is written and nullopt returned.
std::optional<util::Uuid> ReadUserID(const http::Request& request,
                                     const validator::UserValidator& validator,
                                     const Reply& reply) {
  const std::string text = request.Param("id");
  const std::optional<util::Uuid> id = util::Uuid::Parse(text);
  if (!id.has_value()) {
    reply.Refuse("Invalid user ID", {"Invalid user ID", std::string(constants::kCodeInvalidInput)},
                 util::Error("invalid UUID: " + text));
    return std::nullopt;
  }
  if (const auto failure = validator.ValidateUserID(*id)) {
    reply.Refuse("user ID validation failed", *failure);
    return std::nullopt;
  }
  return id;
}

util::Uuid CallerOrganization(const http::Request& request) {
  return appcontext::FromGinContext(request.context).OrganizationID;
}

contract::ListUsersRequest ReadListQuery(const http::Request& request) {
  const util::PageQuery paging = util::ReadPageQuery(request);
  contract::ListUsersRequest query;
  query.page = paging.page;
  query.limit = paging.limit;
  if (std::optional<std::string> role = request.Query("role"); role && !role->empty()) {
    query.role = std::move(*role);
  }
  if (const std::optional<std::string> outlet = request.Query("outlet_id")) {
    const std::optional<util::Uuid> outlet_id = util::Uuid::Parse(*outlet);
    if (outlet_id && !outlet_id->IsNil()) query.outlet_id = outlet_id;
  }
  query.is_active = util::BoolQuery(request, "is_active");
  return query;
}

// The record with its field names, for success lines.
std::string Describe(const contract::UserResponse& user) {
  return "{ID:" + user.id + " OrganizationID:" + user.organization_id +
         " OutletID:" + user.outlet_id.value_or("<nil>") + " Name:" + user.name +
         " Email:" + user.email + " Role:" + user.role + " Permissions:" + user.permissions.dump() +
         " IsActive:" + (user.is_active ? "true" : "false") + " CreatedAt:" + user.created_at +
         " UpdatedAt:" + user.updated_at + "}";
}

}  // namespace

void UserHandler::CreateUser(http::Request& request, http::Response& response) const {
  const Reply reply(response, "CreateUser");
  const std::optional<contract::CreateUserRequest> body =
      DecodeBody<contract::CreateUserRequest>(request, reply);
  if (!body) return;
  if (const auto failure = validator_->ValidateCreateUser(*body)) {
    return reply.Refuse("request validation failed", *failure);
  }
  const util::Result<contract::UserResponse> user =
      service_->CreateUser(CallerOrganization(request), *body);
  if (!user.ok()) return reply.ServiceFailed("Failed to create user from service", user.error());
  reply.Info("Successfully created user = " + Describe(*user));
  reply.Json(201, user->ToJson());
}

void UserHandler::ListUsers(http::Request& request, http::Response& response) const {
  const Reply reply(response, "ListUsers");
  const contract::ListUsersRequest query = ReadListQuery(request);
  if (const auto failure = validator_->ValidateListUsers(query)) {
    return reply.Refuse("request validation failed", *failure);
  }
  const util::Result<contract::ListUsersResponse> list =
      service_->ListUsers(CallerOrganization(request), query);
  if (!list.ok()) return reply.ServiceFailed("Failed to list users from service", list.error());
  reply.Info("Successfully listed users");
  util::HandleResponse(response, request, contract::Response::Success(list->ToJson()),
                       "UserHandler::ListUsers");
}

void UserHandler::GetUser(http::Request& request, http::Response& response) const {
  const Reply reply(response, "GetUser");
  const std::optional<util::Uuid> id = ReadUserID(request, *validator_, reply);
  if (!id) return;
  const util::Result<contract::UserResponse> user =
      service_->GetUserByID(CallerOrganization(request), *id);
  if (!user.ok()) return reply.ServiceFailed("Failed to get user from service", user.error());
  reply.Info("Successfully retrieved user with ID: " + id->ToString());
  reply.Json(200, user->ToJson());
}

void UserHandler::UpdateUser(http::Request& request, http::Response& response) const {
  const Reply reply(response, "UpdateUser");
  const std::optional<util::Uuid> id = ReadUserID(request, *validator_, reply);
  if (!id) return;
  const std::optional<contract::UpdateUserRequest> body =
      DecodeBody<contract::UpdateUserRequest>(request, reply);
  if (!body) return;
  if (const auto failure = validator_->ValidateUpdateUser(*body)) {
    return reply.Refuse("request validation failed", *failure);
  }
  const util::Result<contract::UserResponse> user =
      service_->UpdateUser(CallerOrganization(request), *id, *body);
  if (!user.ok()) return reply.ServiceFailed("Failed to update user from service", user.error());
  reply.Info("Successfully updated user = " + Describe(*user));
  reply.Json(200, user->ToJson());
}

void UserHandler::DeleteUser(http::Request& request, http::Response& response) const {
  const Reply reply(response, "DeleteUser");
  const std::optional<util::Uuid> id = ReadUserID(request, *validator_, reply);
  if (!id) return;
  const util::Status deleted = service_->DeleteUser(CallerOrganization(request), *id);
  if (!deleted.ok()) {
    return reply.ServiceFailed("Failed to delete user from service", deleted.error());
  }
  reply.Info("Successfully deleted user");
  reply.Message(200, "User deleted successfully");
}

void UserHandler::ActivateUser(http::Request& request, http::Response& response) const {
  const Reply reply(response, "ActivateUser");
  const std::optional<util::Uuid> id = ReadUserID(request, *validator_, reply);
  if (!id) return;
  const util::Status activated = service_->ActivateUser(CallerOrganization(request), *id);
  if (!activated.ok()) {
    return reply.ServiceFailed("Failed to activate user from service", activated.error());
  }
  reply.Info("Successfully activated user with ID: " + id->ToString());
  reply.Message(200, "User activated successfully");
}

void UserHandler::DeactivateUser(http::Request& request, http::Response& response) const {
  const Reply reply(response, "DeactivateUser");
  const std::optional<util::Uuid> id = ReadUserID(request, *validator_, reply);
  if (!id) return;
  const util::Status deactivated = service_->DeactivateUser(CallerOrganization(request), *id);
  if (!deactivated.ok()) {
    return reply.ServiceFailed("Failed to deactivate user from service", deactivated.error());
  }
  reply.Info("Successfully deactivated user with ID: " + id->ToString());
  reply.Json(200, contract::Json{{"message", "User deactivated successfully"}});
}

void UserHandler::ChangePassword(http::Request& request, http::Response& response) const {
  const Reply reply(response, "ChangePassword");
  const std::optional<util::Uuid> id = ReadUserID(request, *validator_, reply);
  if (!id) return;
  const std::optional<contract::ChangePasswordRequest> body =
      DecodeBody<contract::ChangePasswordRequest>(request, reply);
  if (!body) return;
  if (const auto failure = validator_->ValidateChangePassword(*body)) {
    return reply.Refuse("request validation failed", *failure);
  }
  const util::Status changed = service_->ChangePassword(CallerOrganization(request), *id, *body);
  if (!changed.ok()) {
    return reply.ServiceFailed("Failed to change password from service", changed.error());
  }
  reply.Info("Successfully changed password for user with ID: " + id->ToString());
  reply.Message(200, "Password changed successfully");
}

}  // namespace handler
