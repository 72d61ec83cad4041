#include "internal/handler/ingredient_handler.h"

#include <optional>
#include <string>

#include "internal/constants/error_codes.h"
#include "internal/handler/failure_answers.h"
#include "internal/handler/reply.h"

namespace handler {
namespace {

// Used by GetByID, Update and Delete, the endpoints with an id in the path.
constexpr std::string_view kInvalidID = "Invalid ingredient ID";

// Every failure has the entity "request". A failed change answers 900 with
// the error's own message ("sql: no rows in result set" for a missing
// ingredient or unit); a read answers its fixed text whatever failed.
constexpr std::string_view kEntity = "request";
constexpr FailureAnswer kIngredientNotFound{.code = constants::kCodeNotFound,
                                            .entity = kEntity,
                                            .cause = "Ingredient not found",
                                            .log_text = "Failed to get ingredient from service"};
constexpr OperationFailures kCreateFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to create ingredient from service"}};
constexpr OperationFailures kListFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .cause = "Failed to get ingredients",
               .log_text = "Failed to get ingredients from service"}};
constexpr OperationFailures kGetFailures{.failed = kIngredientNotFound,
                                         .not_found = kIngredientNotFound};
constexpr OperationFailures kUpdateFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to update ingredient from service"}};
constexpr OperationFailures kDeleteFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to delete ingredient from service"}};

}  // namespace

void IngredientHandler::Create(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "IngredientHandler::Create";
  util::Result<contract::CreateIngredientRequest> body =
      contract::CreateIngredientRequest::FromJson(request.body);
  if (!body.ok()) {
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 body.error().message, kMethod, "request binding failed",
                                 body.error().message);
  }
  if (const validator::Check check = validator_->ValidateCreateIngredientRequest(*body); !check) {
    return handler::RefuseAndLog(response, request, check->code, check->message, kMethod,
                                 "request validation failed", check->message);
  }
  AnswerResult(response, request,
               service_->CreateIngredient(request.context.caller().scope(), *body), kCreateFailures,
               kMethod);
}

void IngredientHandler::GetAll(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "IngredientHandler::GetAll";
  const std::optional<handler::StrictListQuery> query =
      handler::ReadStrictListQuery(request, response, kMethod);
  if (!query.has_value()) return;
  AnswerResult(response, request,
               service_->ListIngredients(request.context.caller().scope(), query->outlet_id,
                                         query->paging.page, query->paging.limit, query->search),
               kListFailures, kMethod);
}

void IngredientHandler::GetByID(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "IngredientHandler::GetByID";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  AnswerResult(response, request,
               service_->GetIngredientByID(request.context.caller().scope(), *id), kGetFailures,
               kMethod);
}

void IngredientHandler::Update(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "IngredientHandler::Update";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  const util::Result<contract::UpdateIngredientRequest> body =
      contract::UpdateIngredientRequest::FromJson(request.body);
  if (!body.ok()) {
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 "Invalid request body", kMethod, "request binding failed",
                                 body.error().message);
  }
  if (const validator::Check check = validator_->ValidateUpdateIngredientRequest(*body); !check) {
    return handler::RefuseAndLog(response, request, check->code, check->message, kMethod,
                                 "request validation failed", check->message);
  }
  AnswerResult(response, request,
               service_->UpdateIngredient(request.context.caller().scope(), *id, *body),
               kUpdateFailures, kMethod);
}

void IngredientHandler::Delete(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "IngredientHandler::Delete";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  const util::Status deleted = service_->DeleteIngredient(request.context.caller().scope(), *id);
  if (!deleted.ok()) {
    return AnswerFailure(response, request, kDeleteFailures, deleted.error(), kMethod);
  }
  handler::AnswerSuccess(response, request,
                         contract::Json{{"message", "Ingredient deleted successfully"}}, kMethod);
}

}  // namespace handler
