/*
 * Answers the HTTP requests on products by passing them to the product service. A request goes
 * through its gates in a fixed order: the path id, the body, the validator, then the service; the
 * first gate that fails writes the answer and returns, so exactly one answer is written and the
 * service is not reached. The caller's scope is taken from the request context for each service
 * call. The failure tables at the top tell AnswerResult and AnswerFailure what to answer and log
 * when the service fails. The methods are const and keep nothing between requests.
 */
#include "internal/handler/product_handler.h"

#include "internal/constants/error_codes.h"
#include "internal/handler/failure_answers.h"
#include "internal/handler/query_params.h"
#include "internal/handler/reply.h"
#include "internal/util/paging.h"

namespace handler {
namespace {

// Used twice by PathUuid: as the cause in the answer and as the text of the log line.
constexpr std::string_view kInvalidID = "Invalid product ID";

// Every service failure answers 900 with the error's own message.
constexpr std::string_view kEntity = "product_service";
// Only the failed entry is set; the other members of OperationFailures keep their defaults. The
// five tables differ in log text alone, so each operation can be told apart in the log.
constexpr OperationFailures kCreateFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to create product from service"}};
constexpr OperationFailures kListFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to list products from service"}};
constexpr OperationFailures kGetFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to get product from service"}};
constexpr OperationFailures kUpdateFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to update product from service"}};
constexpr OperationFailures kDeleteFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to delete product from service"}};

}  // namespace

void ProductHandler::CreateProduct(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "ProductHandler::CreateProduct";
  util::Result<contract::CreateProductRequest> body =
      contract::CreateProductRequest::FromJson(request.body);
  // The body may be dereferenced only after this check. Here the decoder's own text goes both to
  // the client and to the log, unlike in UpdateProduct.
  if (!body.ok()) {
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 body.error().message, kMethod, "request binding failed",
                                 body.error().message);
  }
  // A check that converts to false holds a refusal, whose code picks the status and whose message
  // is sent and logged.
  if (const validator::Check check = validator_->ValidateCreateProductRequest(*body); !check) {
    return handler::RefuseAndLog(response, request, check->code, check->message, kMethod,
                                 "request validation failed", check->message);
  }
  AnswerResult(response, request, service_->CreateProduct(request.context.caller().scope(), *body),
               kCreateFailures, kMethod);
}

void ProductHandler::ListProducts(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "ProductHandler::ListProducts";
  // Text that is no integer leaves the default in place, so "page=abc" lists as if page were
  // absent, while "page=-3" is kept and reaches the validator.
  const util::PageQuery page = handler::ReadPageQuery(request);
  // Any organization_id of the query is ignored: the caller's is listed.
  contract::ListProductsRequest list;
  list.page = page.page;
  list.limit = page.limit;
  // An empty "search=" counts as absent, so no filter on an empty text is passed on.
  list.search = handler::NonEmptyQuery(request, "search");
  list.business_type = handler::NonEmptyQuery(request, "business_type");
  // A value that is not a UUID is dropped, not refused: the list is then requested without a
  // category filter.
  list.category_id = handler::UuidQuery(request, "category_id");
  list.is_active = handler::BoolQuery(request, "is_active");
  // Both bounds are read separately and either may be missing. Text such as "abc" or "inf" counts
  // as no bound; "1e3" is read as 1000.
  list.min_price = handler::DecimalQuery(request, "min_price");
  list.max_price = handler::DecimalQuery(request, "max_price");
  // Runs after all the fields are filled, because the readers above drop only what they cannot
  // parse and do not judge whether a parsed value is acceptable.
  if (const validator::Check check = validator_->ValidateListProductsRequest(list); !check) {
    return handler::RefuseAndLog(response, request, check->code, check->message, kMethod,
                                 "request validation failed", check->message);
  }
  AnswerResult(response, request, service_->ListProducts(request.context.caller().scope(), list),
               kListFailures, kMethod);
}

void ProductHandler::GetProduct(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "ProductHandler::GetProduct";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  // PathUuid has already written and logged the refusal, so nothing more may be written to the
  // response here.
  if (!id.has_value()) return;
  AnswerResult(response, request, service_->GetProductByID(request.context.caller().scope(), *id),
               kGetFailures, kMethod);
}

void ProductHandler::UpdateProduct(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "ProductHandler::UpdateProduct";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  // The id is settled before the body is decoded: a request with both a bad id and a bad body is
  // answered for the id only.
  if (!id.has_value()) return;
  util::Result<contract::UpdateProductRequest> body =
      contract::UpdateProductRequest::FromJson(request.body);
  if (!body.ok()) {
    // The client gets a fixed text, and the decoder's detail goes only to the log.
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 "Invalid request body", kMethod, "request binding failed",
                                 body.error().message);
  }
  if (const validator::Check check = validator_->ValidateUpdateProductRequest(*body); !check) {
    return handler::RefuseAndLog(response, request, check->code, check->message, kMethod,
                                 "request validation failed", check->message);
  }
  // The product to change is named by the path id, passed apart from the body.
  AnswerResult(response, request,
               service_->UpdateProduct(request.context.caller().scope(), *id, *body),
               kUpdateFailures, kMethod);
}

void ProductHandler::DeleteProduct(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "ProductHandler::DeleteProduct";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // The service gives a Status, which carries no value to send, so success and failure are
  // answered separately here instead of through AnswerResult.
  const util::Status deleted = service_->DeleteProduct(request.context.caller().scope(), *id);
  if (!deleted.ok()) {
    // Returning here keeps the success answer below from being written after the failure.
    return AnswerFailure(response, request, kDeleteFailures, deleted.error(), kMethod);
  }
  // With no record to return, the data is an object with the single key "message".
  handler::AnswerSuccess(response, request,
                         contract::Json{{"message", "Product deleted successfully"}}, kMethod);
}

}  // namespace handler
