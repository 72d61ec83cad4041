/*
 * Answers the HTTP requests on product variants, both those that start from a product and those
 * that name a variant. Each method first reads the path id, then where there is a body decodes and
 * validates it, and only then calls the service with the caller's scope. A failed step writes its
 * own answer and ends the method, so later steps can rely on the earlier ones having passed.
 * Service results go to AnswerResult or AnswerFailure together with the failure table of the
 * operation.
 */
#include "internal/handler/product_variant_handler.h"

#include "internal/constants/error_codes.h"
#include "internal/handler/failure_answers.h"
#include "internal/handler/reply.h"

namespace handler {
namespace {

// For the two routes whose path "id" is a product; the text below serves the three whose "id" is a
// variant. Both read the same parameter name, so this text is what tells the client which kind of
// id was wrong.
constexpr std::string_view kInvalidProductID = "Invalid product ID";
constexpr std::string_view kInvalidID = "Invalid product variant ID";

// Every service failure answers 900 with the error's own message; a variant
// added to a full product is refused by rule, which answers as the client's
// mistake (310, "request").
constexpr std::string_view kEntity = "product_variant_service";
// As in the other tables here, only the failed entry is filled, and the log text is what sets one
// operation apart from another.
constexpr OperationFailures kCreateFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to create product variant from service"}};
constexpr OperationFailures kListFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to list product variants from service"}};
constexpr OperationFailures kGetFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to get product variant from service"}};
constexpr OperationFailures kUpdateFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to update product variant from service"}};
constexpr OperationFailures kDeleteFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to delete product variant from service"}};

}  // namespace

void ProductVariantHandler::CreateProductVariant(http::Request& request,
                                                 http::Response& response) const {
  constexpr std::string_view kMethod = "ProductVariantHandler::CreateProductVariant";
  const std::optional<util::Uuid> product_id =
      handler::PathUuid(request, response, "id", kInvalidProductID, kMethod);
  // The answer is already written when there is no id, so the method must stop without touching
  // the response.
  if (!product_id.has_value()) return;
  util::Result<contract::CreateProductVariantRequest> body =
      contract::CreateProductVariantRequest::FromJson(request.body);
  // Must come before any use of the body, since a failed result holds an error and no request to
  // fill in. The decoder's text is both answered and logged.
  if (!body.ok()) {
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 body.error().message, kMethod, "request binding failed",
                                 body.error().message);
  }
  // Overwrites whatever the body carried: a post to product A whose body names product B creates
  // the variant under A. It has to stand before the validation, so that the validator and the
  // service both see the product of the path.
  body->product_id = *product_id;
  // The check lives only inside this if, and its code and message are read only when it reports a
  // refusal.
  if (const validator::Check check = validator_->ValidateCreateProductVariantRequest(*body);
      !check) {
    return handler::RefuseAndLog(response, request, check->code, check->message, kMethod,
                                 "request validation failed", check->message);
  }
  // The product id travels inside the body here, not as an argument of its own as the variant id
  // does in UpdateProductVariant.
  AnswerResult(response, request,
               service_->CreateProductVariant(request.context.caller().scope(), *body),
               kCreateFailures, kMethod);
}

void ProductVariantHandler::GetProductVariantsByProduct(http::Request& request,
                                                        http::Response& response) const {
  constexpr std::string_view kMethod = "ProductVariantHandler::GetProductVariantsByProduct";
  const std::optional<util::Uuid> product_id =
      handler::PathUuid(request, response, "id", kInvalidProductID, kMethod);
  if (!product_id.has_value()) return;
  // Takes no paging or filter from the query: the scope and the product id are all that the
  // service is given. Whether the product exists is not checked in this method; whatever the
  // service returns is answered.
  AnswerResult(
      response, request,
      service_->GetProductVariantsByProductID(request.context.caller().scope(), *product_id),
      kListFailures, kMethod);
}

void ProductVariantHandler::GetProductVariant(http::Request& request,
                                              http::Response& response) const {
  constexpr std::string_view kMethod = "ProductVariantHandler::GetProductVariant";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  // A malformed id ends here, so the service is only asked about a well-formed one.
  if (!id.has_value()) return;
  AnswerResult(response, request,
               service_->GetProductVariantByID(request.context.caller().scope(), *id), kGetFailures,
               kMethod);
}

void ProductVariantHandler::UpdateProductVariant(http::Request& request,
                                                 http::Response& response) const {
  constexpr std::string_view kMethod = "ProductVariantHandler::UpdateProductVariant";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  // Checked before the body is decoded, so a bad id is reported even when the body is bad too.
  if (!id.has_value()) return;
  util::Result<contract::UpdateProductVariantRequest> body =
      contract::UpdateProductVariantRequest::FromJson(request.body);
  if (!body.ok()) {
    // Unlike on create, the client reads a fixed text while the decoder's message stays in the
    // log.
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 "Invalid request body", kMethod, "request binding failed",
                                 body.error().message);
  }
  // The validator sees the body alone; the variant id from the path is not part of what it checks.
  if (const validator::Check check = validator_->ValidateUpdateProductVariantRequest(*body);
      !check) {
    return handler::RefuseAndLog(response, request, check->code, check->message, kMethod,
                                 "request validation failed", check->message);
  }
  // The id comes from the path and the scope from the request context, so both are passed next to
  // the decoded body.
  AnswerResult(response, request,
               service_->UpdateProductVariant(request.context.caller().scope(), *id, *body),
               kUpdateFailures, kMethod);
}

void ProductVariantHandler::DeleteProductVariant(http::Request& request,
                                                 http::Response& response) const {
  constexpr std::string_view kMethod = "ProductVariantHandler::DeleteProductVariant";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // A Status has no value to put in an answer, so the two outcomes are handled by hand below.
  const util::Status deleted =
      service_->DeleteProductVariant(request.context.caller().scope(), *id);
  if (!deleted.ok()) {
    // Uses the same kind of failure table as AnswerResult, but takes the error directly. The
    // return keeps the success answer from following it.
    return AnswerFailure(response, request, kDeleteFailures, deleted.error(), kMethod);
  }
  // The data holds only a "message" key, since no variant is left to send.
  handler::AnswerSuccess(response, request,
                         contract::Json{{"message", "Product variant deleted successfully"}},
                         kMethod);
}

}  // namespace handler
