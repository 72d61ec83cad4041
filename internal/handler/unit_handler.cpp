/*
 * Turns unit requests into service calls and their results into answers. Each method reads its
 * input first and returns at once when that fails, so the service sees only input that parsed.
 * Every call passes the caller's scope, taken from the request context, not from anything the
 * client put in the path or body. Failures are answered through the constant rows below, one set
 * per operation, which pair the answer's code with a log text.
 */
#include "internal/handler/unit_handler.h"

#include <optional>
#include <string>

#include "internal/constants/error_codes.h"
#include "internal/handler/failure_answers.h"
#include "internal/handler/reply.h"

namespace handler {
namespace {

constexpr std::string_view kInvalidID = "Invalid unit ID";

// Every failure has the entity "request". A failed change answers 900 with
// the error's own message ("sql: no rows in result set" for a missing unit);
// a read answers its fixed text whatever failed.
constexpr std::string_view kEntity = "request";
// Defined on its own because kGetFailures uses it for both of its rows.
constexpr FailureAnswer kUnitNotFound{.code = constants::kCodeNotFound,
                                      .entity = kEntity,
                                      .cause = "Unit not found",
                                      .log_text = "Failed to get unit from service"};
// No cause is set here, nor for update and delete; that lets the error's own message reach the
// client. Adding one would replace that message with fixed text, as in kListFailures.
constexpr OperationFailures kCreateFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to create unit from service"}};
constexpr OperationFailures kListFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .cause = "Failed to get units",
               .log_text = "Failed to get units from service"}};
// With the same answer in both rows, a client cannot tell a missing unit from another failure of
// the read.
constexpr OperationFailures kGetFailures{.failed = kUnitNotFound, .not_found = kUnitNotFound};
constexpr OperationFailures kUpdateFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to update unit from service"}};
constexpr OperationFailures kDeleteFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to delete unit from service"}};

}  // namespace

void UnitHandler::Create(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "UnitHandler::Create";
  util::Result<contract::CreateUnitRequest> body =
      contract::CreateUnitRequest::FromJson(request.body);
  if (!body.ok()) {
    // The parser's message goes to the client as well as to the log. Update differs: it answers a
    // fixed text and keeps the parser's message for the log.
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 body.error().message, kMethod, "request binding failed",
                                 body.error().message);
  }
  // AnswerResult takes the whole result, so success and failure are both answered by this one
  // call.
  AnswerResult(response, request, service_->CreateUnit(request.context.caller().scope(), *body),
               kCreateFailures, kMethod);
}

void UnitHandler::GetAll(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "UnitHandler::GetAll";
  // The reader gets the response because it answers a bad query itself. An empty optional means
  // that the answer is already written, so the method must return without adding to it.
  const std::optional<handler::StrictListQuery> query =
      handler::ReadStrictListQuery(request, response, kMethod);
  if (!query.has_value()) return;
  AnswerResult(response, request,
               service_->ListUnits(request.context.caller().scope(), query->outlet_id,
                                   query->paging.page, query->paging.limit, query->search),
               kListFailures, kMethod);
}

void UnitHandler::GetByID(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "UnitHandler::GetByID";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  AnswerResult(response, request, service_->GetUnitByID(request.context.caller().scope(), *id),
               kGetFailures, kMethod);
}

void UnitHandler::Update(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "UnitHandler::Update";
  // The id is checked before the body, so a request with both wrong is answered about the id and
  // its body is never parsed.
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  const util::Result<contract::UpdateUnitRequest> body =
      contract::UpdateUnitRequest::FromJson(request.body);
  if (!body.ok()) {
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 "Invalid request body", kMethod, "request binding failed",
                                 body.error().message);
  }
  AnswerResult(response, request,
               service_->UpdateUnit(request.context.caller().scope(), *id, *body), kUpdateFailures,
               kMethod);
}

void UnitHandler::Delete(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "UnitHandler::Delete";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // A delete yields a status without a value, so its two outcomes are told apart here instead of
  // in AnswerResult, and success sends a fixed message.
  const util::Status deleted = service_->DeleteUnit(request.context.caller().scope(), *id);
  if (!deleted.ok()) {
    return AnswerFailure(response, request, kDeleteFailures, deleted.error(), kMethod);
  }
  handler::AnswerSuccess(response, request,
                         contract::Json{{"message", "Unit deleted successfully"}}, kMethod);
}

}  // namespace handler
