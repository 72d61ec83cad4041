/*
 * Serves the user endpoints. Each method builds a RecordReply labelled with its own name, reads
 * the path id, body or query, has it validated, calls the service within the caller's scope and
 * then logs and answers. The path id and body helpers share one contract: on failure the refusal
 * is already written and nullopt comes back, so the method must return without writing again.
 * Refused input takes its status from the check's code, while a failure of the service goes
 * through the row of its operation.
 */
#include "internal/handler/user_handler.h"

#include <string>

#include "internal/constants/error_codes.h"
#include "internal/handler/failure_answers.h"
#include "internal/handler/query_params.h"
#include "internal/handler/record_reply.h"
#include "internal/handler/reply.h"
#include "internal/util/paging.h"

namespace handler {
namespace {

// Sent as the entity of every refusal made here, including bodies that do not parse and malformed
// ids, not just those the validator turns down.
constexpr std::string_view kValidatorEntity = "user_validator";

// A failure of the service answers 500 with the error's own message as the
// record's "error"; a refusal by rule answers the same record with 400.
constexpr RecordOperationFailures kCreateFailures{
    .failed = {.status = 500, .log_text = "Failed to create user from service", .coded = true}};
// From here to kChangePasswordFailures only the log text changes from row to row; status and coded
// stay the same, so clients see one shape of failure for every operation.
constexpr RecordOperationFailures kListFailures{
    .failed = {.status = 500, .log_text = "Failed to list users from service", .coded = true}};
constexpr RecordOperationFailures kGetFailures{
    .failed = {.status = 500, .log_text = "Failed to get user from service", .coded = true}};
constexpr RecordOperationFailures kUpdateFailures{
    .failed = {.status = 500, .log_text = "Failed to update user from service", .coded = true}};
constexpr RecordOperationFailures kDeleteFailures{
    .failed = {.status = 500, .log_text = "Failed to delete user from service", .coded = true}};
constexpr RecordOperationFailures kActivateFailures{
    .failed = {.status = 500, .log_text = "Failed to activate user from service", .coded = true}};
constexpr RecordOperationFailures kDeactivateFailures{
    .failed = {.status = 500, .log_text = "Failed to deactivate user from service", .coded = true}};
constexpr RecordOperationFailures kChangePasswordFailures{
    .failed = {.status = 500, .log_text = "Failed to change password from service", .coded = true}};

// The label joins class and method: "GetUser" becomes "UserHandler::GetUser". ListUsers also
// passes this label on to HandleResponse, so the text given here should match the method's name.
handler::RecordReply ReplyOf(http::Response& response, std::string_view method) {
  return handler::RecordReply(response, "UserHandler::" + std::string(method));
}

// A refused request: the status follows the check's code.
void Refuse(const handler::RecordReply& reply, std::string_view log_text,
            const validator::ValidationFailure& failure, const util::Error& cause) {
  // The cause goes to the log and only failure.message to the client. For a body that does not
  // parse, the client reads "Invalid request body" while the log has the parser's own message.
  reply.LogError(log_text, cause);
  // The code is used twice: mapped to the HTTP status, and sent unchanged as error_code.
  reply.Error(constants::HttpStatusForCode(failure.code), failure.message, {},
              contract::Json{{"entity", kValidatorEntity}, {"error_code", failure.code}});
}

// For the validator's checks, which bring no separate cause: the message the client gets is also
// the one logged.
void Refuse(const handler::RecordReply& reply, std::string_view log_text,
            const validator::ValidationFailure& failure) {
  Refuse(reply, log_text, failure, util::Error(failure.message));
}

// Decodes the body; on failure the answer is written and nullopt returned.
template <typename Body>
std::optional<Body> DecodeBody(const http::Request& request, const handler::RecordReply& reply) {
  // Left non-const so that the parsed value can be moved out at the end instead of copied.
  util::Result<Body> body = Body::FromJson(request.body);
  if (!body.ok()) {
    // The braces build a ValidationFailure from a message and a code. Its last member stays empty,
    // which is enough because Refuse reads just the other two.
    Refuse(reply, "request binding failed",
           {"Invalid request body", std::string(constants::kCodeMissingInput), {}}, body.error());
    return std::nullopt;
  }
  return std::move(body).value();
}

// The checked path id; on failure the answer is written and nullopt returned.
std::optional<util::Uuid> ReadUserID(const http::Request& request,
                                     const validator::UserValidator& validator,
                                     const handler::RecordReply& reply) {
  // Kept as text so that the log can quote what was sent when it does not parse; the client's
  // message leaves it out.
  const std::string text = request.Param("id");
  const std::optional<util::Uuid> id = util::Uuid::Parse(text);
  if (!id.has_value()) {
    Refuse(reply, "Invalid user ID",
           {"Invalid user ID", std::string(constants::kCodeInvalidInput), {}},
           util::Error("invalid UUID: " + text));
    return std::nullopt;
  }
  // An id that parses can still be refused by the validator's own rule, so both steps must pass
  // before a method uses it.
  if (const validator::Check check = validator.ValidateUserID(*id); !check) {
    Refuse(reply, "user ID validation failed", check.failure());
    return std::nullopt;
  }
  return id;
}

// Reads the filters without refusing anything, which is why it takes no reply. What it gathers is
// judged afterwards by ValidateListUsers.
contract::ListUsersRequest ReadListQuery(const http::Request& request) {
  const util::PageQuery paging = handler::ReadPageQuery(request);
  contract::ListUsersRequest query;
  query.page = paging.page;
  query.limit = paging.limit;
  // An empty "role=" counts as no role given. Any other text is passed on as it is, for the
  // validator to judge.
  if (std::optional<std::string> role = request.Query("role"); role && !role->empty()) {
    query.role = std::move(*role);
  }
  if (const std::optional<std::string> outlet = request.Query("outlet_id")) {
    const std::optional<util::Uuid> outlet_id = util::Uuid::Parse(*outlet);
    // An outlet id that does not parse, or is the nil UUID, is dropped and not refused:
    // "outlet_id=abc" lists the same users as a query without outlet_id.
    if (outlet_id && !outlet_id->IsNil()) query.outlet_id = outlet_id;
  }
  query.is_active = handler::BoolQuery(request, "is_active");
  return query;
}

// The record with its field names, for success lines.
std::string Describe(const contract::UserResponse& user) {
  // An absent outlet prints as "<nil>", so the line has the same ten fields for every user. A
  // field added here goes into the log at each successful create and update.
  return "{ID:" + user.id + " OrganizationID:" + user.organization_id +
         " OutletID:" + user.outlet_id.value_or("<nil>") + " Name:" + user.name +
         " Email:" + user.email + " Role:" + user.role + " Permissions:" + user.permissions.dump() +
         " IsActive:" + (user.is_active ? "true" : "false") + " CreatedAt:" + user.created_at +
         " UpdatedAt:" + user.updated_at + "}";
}

}  // namespace

void UserHandler::CreateUser(http::Request& request, http::Response& response) const {
  const handler::RecordReply reply = ReplyOf(response, "CreateUser");
  const std::optional<contract::CreateUserRequest> body =
      DecodeBody<contract::CreateUserRequest>(request, reply);
  if (!body) return;
  // Decoding shows only that the body has the form of the request; the rules on its values are
  // checked here, before the service is called.
  if (const validator::Check check = validator_->ValidateCreateUser(*body); !check) {
    return Refuse(reply, "request validation failed", check.failure());
  }
  const util::Result<contract::UserResponse> user =
      service_->CreateUser(request.context.caller().scope(), *body);
  // The record is read below only after this check, since a failed result holds an error and no
  // user.
  if (!user.ok()) return AnswerRecordFailure(reply, kCreateFailures, user.error());
  reply.LogInfo("Successfully created user = " + Describe(*user));
  reply.Json(201, user->ToJson());
}

void UserHandler::ListUsers(http::Request& request, http::Response& response) const {
  const handler::RecordReply reply = ReplyOf(response, "ListUsers");
  const contract::ListUsersRequest query = ReadListQuery(request);
  if (const validator::Check check = validator_->ValidateListUsers(query); !check) {
    return Refuse(reply, "request validation failed", check.failure());
  }
  const util::Result<contract::ListUsersResponse> list =
      service_->ListUsers(request.context.caller().scope(), query);
  if (!list.ok()) return AnswerRecordFailure(reply, kListFailures, list.error());
  reply.LogInfo("Successfully listed users");
  // A list leaves in the contract::Response envelope through HandleResponse, whereas the
  // single-user methods send the bare record with reply.Json. Moving it to reply.Json would change
  // the shape clients receive.
  handler::HandleResponse(response, request, contract::Response::Success(list->ToJson()),
                          reply.label());
}

void UserHandler::GetUser(http::Request& request, http::Response& response) const {
  const handler::RecordReply reply = ReplyOf(response, "GetUser");
  const std::optional<util::Uuid> id = ReadUserID(request, *validator_, reply);
  if (!id) return;
  const util::Result<contract::UserResponse> user =
      service_->GetUser(request.context.caller().scope(), *id);
  if (!user.ok()) return AnswerRecordFailure(reply, kGetFailures, user.error());
  reply.LogInfo("Successfully retrieved user with ID: " + id->ToString());
  reply.Json(200, user->ToJson());
}

void UserHandler::UpdateUser(http::Request& request, http::Response& response) const {
  const handler::RecordReply reply = ReplyOf(response, "UpdateUser");
  // The id comes first, so a bad id is answered without decoding the body, and the validator sees
  // the body only when both were read.
  const std::optional<util::Uuid> id = ReadUserID(request, *validator_, reply);
  if (!id) return;
  const std::optional<contract::UpdateUserRequest> body =
      DecodeBody<contract::UpdateUserRequest>(request, reply);
  if (!body) return;
  if (const validator::Check check = validator_->ValidateUpdateUser(*body); !check) {
    return Refuse(reply, "request validation failed", check.failure());
  }
  const util::Result<contract::UserResponse> user =
      service_->UpdateUser(request.context.caller().scope(), *id, *body);
  if (!user.ok()) return AnswerRecordFailure(reply, kUpdateFailures, user.error());
  reply.LogInfo("Successfully updated user = " + Describe(*user));
  reply.Json(200, user->ToJson());
}

void UserHandler::DeleteUser(http::Request& request, http::Response& response) const {
  const handler::RecordReply reply = ReplyOf(response, "DeleteUser");
  const std::optional<util::Uuid> id = ReadUserID(request, *validator_, reply);
  if (!id) return;
  // The service returns a status and no record, so success is answered with a fixed message; the
  // same holds for activating, deactivating and changing a password.
  const util::Status deleted = service_->DeleteUser(request.context.caller().scope(), *id);
  if (!deleted.ok()) return AnswerRecordFailure(reply, kDeleteFailures, deleted.error());
  reply.LogInfo("Successfully deleted user");
  reply.Success(200, "User deleted successfully");
}

void UserHandler::ActivateUser(http::Request& request, http::Response& response) const {
  const handler::RecordReply reply = ReplyOf(response, "ActivateUser");
  const std::optional<util::Uuid> id = ReadUserID(request, *validator_, reply);
  if (!id) return;
  const util::Status activated = service_->ActivateUser(request.context.caller().scope(), *id);
  if (!activated.ok()) return AnswerRecordFailure(reply, kActivateFailures, activated.error());
  reply.LogInfo("Successfully activated user with ID: " + id->ToString());
  reply.Success(200, "User activated successfully");
}

void UserHandler::DeactivateUser(http::Request& request, http::Response& response) const {
  const handler::RecordReply reply = ReplyOf(response, "DeactivateUser");
  const std::optional<util::Uuid> id = ReadUserID(request, *validator_, reply);
  if (!id) return;
  const util::Status deactivated = service_->DeactivateUser(request.context.caller().scope(), *id);
  // The failure row is the one thing that sets this path apart from ActivateUser's; pairing the
  // wrong row would log the opposite operation.
  if (!deactivated.ok())
    return AnswerRecordFailure(reply, kDeactivateFailures, deactivated.error());
  reply.LogInfo("Successfully deactivated user with ID: " + id->ToString());
  reply.Success(200, "User deactivated successfully");
}

void UserHandler::ChangePassword(http::Request& request, http::Response& response) const {
  const handler::RecordReply reply = ReplyOf(response, "ChangePassword");
  const std::optional<util::Uuid> id = ReadUserID(request, *validator_, reply);
  if (!id) return;
  const std::optional<contract::ChangePasswordRequest> body =
      DecodeBody<contract::ChangePasswordRequest>(request, reply);
  if (!body) return;
  // Refused here, a password change never reaches the service, and the stored password is left as
  // it was.
  if (const validator::Check check = validator_->ValidateChangePassword(*body); !check) {
    return Refuse(reply, "request validation failed", check.failure());
  }
  const util::Status changed =
      service_->ChangePassword(request.context.caller().scope(), *id, *body);
  if (!changed.ok()) return AnswerRecordFailure(reply, kChangePasswordFailures, changed.error());
  // Names the user by id alone. The body must stay out of this line, because it carries the
  // password.
  reply.LogInfo("Successfully changed password for user with ID: " + id->ToString());
  reply.Success(200, "Password changed successfully");
}

}  // namespace handler
