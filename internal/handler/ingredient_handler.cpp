/*
 * Serves the ingredient endpoints: input is read and validated, the service is called within the
 * caller's organization, and the returned entity is converted to its response form before it is
 * sent. Every refusal, including a failure of the service, takes the same helper, which receives
 * one text for the client and another for the log. The two are the same in some cases and differ
 * in others, so the order of the arguments matters. The handlers share no changing state.
 */
#include "internal/handler/ingredient_handler.h"

#include <optional>
#include <string>

#include "internal/constants/error_codes.h"
#include "internal/contract/pagination.h"
#include "internal/util/http_util.h"

namespace handler {
namespace {

// Used by GetByID, Update and Delete, the endpoints with an id in the path.
constexpr std::string_view kInvalidID = "Invalid ingredient ID";

}  // namespace

void IngredientHandler::Create(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "IngredientHandler::Create";
  // Not const, because the organization is written into it further down.
  util::Result<contract::CreateIngredientRequest> body =
      contract::CreateIngredientRequest::FromJson(request.body);
  if (!body.ok()) {
    return util::RefuseAndLog(response, request, constants::kCodeMissingInput, body.error().message,
                              kMethod, "request binding failed", body.error().message);
  }
  // Runs before the organization is set, so the validator must not depend on that field being the
  // caller's.
  if (const validator::Check check = validator_->ValidateCreateIngredientRequest(*body); !check) {
    return util::RefuseAndLog(response, request, check->code, check->message, kMethod,
                              "request validation failed", check->message);
  }
  // Overwrites whatever organization the body carried. Without this line a client could name the
  // organization that its ingredient is created in.
  body->organization_id = request.context.caller().organization_id;
  const util::Result<entities::Ingredient> ingredient = service_->CreateIngredient(*body);
  if (!ingredient.ok()) {
    return util::RefuseAndLog(
        response, request, constants::kCodeServiceFailure, ingredient.error().message, kMethod,
        "Failed to create ingredient from service", ingredient.error().message);
  }
  // The service returns the stored entity rather than a response type, so it is converted here.
  // Dereferencing it relies on the failure branch above having returned.
  util::AnswerSuccess(response, request, contract::IngredientEntityToResponse(*ingredient).ToJson(),
                      kMethod);
}

void IngredientHandler::GetAll(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "IngredientHandler::GetAll";
  // The reader takes the response as well, and on nullopt it has already refused the query; the
  // handler adds nothing.
  const std::optional<util::StrictListQuery> query =
      util::ReadStrictListQuery(request, response, kMethod);
  if (!query.has_value()) return;
  // The outlet and the search text narrow the list inside the organization, which comes from the
  // caller and not from the query.
  const util::Result<models::ListPage<entities::Ingredient>> ingredients =
      service_->ListIngredients(request.context.caller().organization_id, query->outlet_id,
                                query->paging.page, query->paging.limit, query->search);
  if (!ingredients.ok()) {
    // The client gets a fixed sentence, while the service's own message is passed as the log
    // detail. Create, Update and Delete send the service's message to the client as well.
    return util::RefuseAndLog(
        response, request, constants::kCodeServiceFailure, "Failed to get ingredients", kMethod,
        "Failed to get ingredients from service", ingredients.error().message);
  }
  // The converter is passed as a function and turns the page's entities into responses, the same
  // conversion that the single-record endpoints use.
  util::AnswerSuccess(
      response, request,
      contract::ToPaginatedResponse(*ingredients, contract::IngredientEntityToResponse).ToJson(),
      kMethod);
}

void IngredientHandler::GetByID(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "IngredientHandler::GetByID";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  const util::Result<entities::Ingredient> ingredient =
      service_->GetIngredientByID(*id, request.context.caller().organization_id);
  if (!ingredient.ok()) {
    // Answers with the not-found code and a fixed text, unlike the other endpoints, which use the
    // service-failure code. The actual reason is passed only as the log detail.
    return util::RefuseAndLog(response, request, constants::kCodeNotFound, "Ingredient not found",
                              kMethod, "Failed to get ingredient from service",
                              ingredient.error().message);
  }
  util::AnswerSuccess(response, request, contract::IngredientEntityToResponse(*ingredient).ToJson(),
                      kMethod);
}

void IngredientHandler::Update(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "IngredientHandler::Update";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // Can be const here, unlike in Create, because the organization goes to the service as a
  // separate argument.
  const util::Result<contract::UpdateIngredientRequest> body =
      contract::UpdateIngredientRequest::FromJson(request.body);
  if (!body.ok()) {
    // Hides the decoder's text from the client, where Create sends it on; the log detail has it in
    // both.
    return util::RefuseAndLog(response, request, constants::kCodeMissingInput,
                              "Invalid request body", kMethod, "request binding failed",
                              body.error().message);
  }
  if (const validator::Check check = validator_->ValidateUpdateIngredientRequest(*body); !check) {
    return util::RefuseAndLog(response, request, check->code, check->message, kMethod,
                              "request validation failed", check->message);
  }
  // The id comes first and the organization second. Both are passed as ids, so swapping them could
  // go unnoticed by the compiler.
  const util::Result<entities::Ingredient> ingredient =
      service_->UpdateIngredient(*id, request.context.caller().organization_id, *body);
  if (!ingredient.ok()) {
    return util::RefuseAndLog(
        response, request, constants::kCodeServiceFailure, ingredient.error().message, kMethod,
        "Failed to update ingredient from service", ingredient.error().message);
  }
  util::AnswerSuccess(response, request, contract::IngredientEntityToResponse(*ingredient).ToJson(),
                      kMethod);
}

void IngredientHandler::Delete(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "IngredientHandler::Delete";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // Yields only a status, so there is no entity to convert and the answer is a fixed message.
  const util::Status deleted =
      service_->DeleteIngredient(*id, request.context.caller().organization_id);
  if (!deleted.ok()) {
    return util::RefuseAndLog(response, request, constants::kCodeServiceFailure,
                              deleted.error().message, kMethod,
                              "Failed to delete ingredient from service", deleted.error().message);
  }
  util::AnswerSuccess(response, request,
                      contract::Json{{"message", "Ingredient deleted successfully"}}, kMethod);
}

}  // namespace handler
