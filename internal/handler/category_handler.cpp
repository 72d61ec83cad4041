/*
 * Turns category requests into calls on the category service and writes the replies. A handler
 * first takes its input from the path, query or body, then has the validator check a body or
 * query, and calls the service last, with the scope of the caller rather than one named in the
 * request. A step that refuses writes the reply itself, so the handler must return at once.
 * Service errors are answered through the failure tables below, which give the reply its code and
 * entity and the log its text.
 */
#include "internal/handler/category_handler.h"

#include "internal/constants/error_codes.h"
#include "internal/handler/failure_answers.h"
#include "internal/handler/query_params.h"
#include "internal/handler/reply.h"
#include "internal/util/paging.h"

namespace handler {
namespace {

constexpr std::string_view kInvalidID = "Invalid category ID";

// Every service failure answers 900 with the error's own message.
constexpr std::string_view kEntity = "category_service";
// cause is unset, so a failure that picks this row sends the error's own message; log_text goes to
// the log, not to the client. refused and not_found are unset too: ChooseFailureAnswer then gives
// a not-found error the failed row, but a refusal by rule the shared row with kCodeInvalidInput
// and the entity "request".
constexpr OperationFailures kCreateFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to create category from service"}};
constexpr OperationFailures kListFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to list categories from service"}};
constexpr OperationFailures kGetFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to get category from service"}};
constexpr OperationFailures kUpdateFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to update category from service"}};
constexpr OperationFailures kDeleteFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to delete category from service"}};

}  // namespace

void CategoryHandler::CreateCategory(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CategoryHandler::CreateCategory";
  // The result holds either the parsed request or an error, so *body may be read only after the
  // ok() check.
  util::Result<contract::CreateCategoryRequest> body =
      contract::CreateCategoryRequest::FromJson(request.body);
  if (!body.ok()) {
    // The parser's message goes to the client as well as to the log; UpdateCategory sends a fixed
    // text instead.
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 body.error().message, kMethod, "request binding failed",
                                 body.error().message);
  }
  if (const validator::Check check = validator_->ValidateCreateCategoryRequest(*body); !check) {
    return handler::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  AnswerResult(response, request, service_->CreateCategory(request.context.caller().scope(), *body),
               kCreateFailures, kMethod);
}

void CategoryHandler::ListCategories(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CategoryHandler::ListCategories";
  const util::PageQuery page = handler::ReadPageQuery(request);
  // The query's organization_id is accepted but never widens the list.
  contract::ListCategoriesRequest list;
  // page and limit go to the validator just as ReadPageQuery returned them; no default or upper
  // bound is set here.
  list.page = page.page;
  list.limit = page.limit;
  list.search = handler::NonEmptyQuery(request, "search");
  list.business_type = handler::NonEmptyQuery(request, "business_type");
  if (const validator::Check check = validator_->ValidateListCategoriesRequest(list); !check) {
    return handler::RefuseAndLog(response, request, check->code, check->message, kMethod,
                                 "request validation failed", check->message);
  }
  AnswerResult(response, request, service_->ListCategories(request.context.caller().scope(), list),
               kListFailures, kMethod);
}

void CategoryHandler::GetCategory(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CategoryHandler::GetCategory";
  // PathUuid is given the response and the text for a bad ID, so an empty result means the client
  // is already answered.
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  AnswerResult(response, request, service_->GetCategoryByID(request.context.caller().scope(), *id),
               kGetFailures, kMethod);
}

void CategoryHandler::UpdateCategory(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CategoryHandler::UpdateCategory";
  // The ID is checked before the body, so a request wrong in both hears of the ID alone.
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  util::Result<contract::UpdateCategoryRequest> body =
      contract::UpdateCategoryRequest::FromJson(request.body);
  if (!body.ok()) {
    // The client sees the fixed text, while the parser's detail goes to the log.
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 "Invalid request body", kMethod, "request binding failed",
                                 body.error().message);
  }
  if (const validator::Check check = validator_->ValidateUpdateCategoryRequest(*body); !check) {
    return handler::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  AnswerResult(response, request,
               service_->UpdateCategory(request.context.caller().scope(), *id, *body),
               kUpdateFailures, kMethod);
}

void CategoryHandler::DeleteCategory(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CategoryHandler::DeleteCategory";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // A Status has no value to send, so failure and success are answered separately here, success
  // with a fixed message.
  const util::Status deleted = service_->DeleteCategory(request.context.caller().scope(), *id);
  if (!deleted.ok()) {
    return AnswerFailure(response, request, kDeleteFailures, deleted.error(), kMethod);
  }
  handler::AnswerSuccess(response, request,
                         contract::Json{{"message", "Category deleted successfully"}}, kMethod);
}

}  // namespace handler
