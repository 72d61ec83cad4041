/*
 * Handles product variants over HTTP, with the path "id" read in two ways. Creating and listing
 * treat it as the product the variants belong to, while get, update and delete treat it as the
 * variant itself. In each operation the id is parsed first; create and update then decode a body
 * and have it validated. The service call comes last and receives the caller's organization beside
 * the id or the body, and its result is handed to util::HandleServiceResponse to be answered.
 */
#include "internal/handler/product_variant_handler.h"

#include "internal/constants/error_codes.h"
#include "internal/util/http_util.h"

namespace handler {
namespace {

// Two texts are needed because the same path parameter, "id", names a product in some operations
// and a variant in others.
constexpr std::string_view kInvalidProductID = "Invalid product ID";
constexpr std::string_view kInvalidID = "Invalid product variant ID";

}  // namespace

void ProductVariantHandler::CreateProductVariant(http::Request& request,
                                                 http::Response& response) const {
  constexpr std::string_view kMethod = "ProductVariantHandler::CreateProductVariant";
  const std::optional<util::Uuid> product_id =
      util::PathUuid(request, response, "id", kInvalidProductID, kMethod);
  // An empty result means PathUuid has already been given what it needs to refuse, so the handler
  // leaves at once.
  if (!product_id.has_value()) return;
  util::Result<contract::CreateProductVariantRequest> body =
      contract::CreateProductVariantRequest::FromJson(request.body);
  if (!body.ok()) {
    return util::RefuseAndLog(response, request, constants::kCodeMissingInput, body.error().message,
                              kMethod, "request binding failed", body.error().message);
  }
  // Must stay between decoding and validation: the path's product overwrites whatever the body
  // held, and the validator then checks the value the service will receive. For product P in the
  // path and Q in the body, both see P.
  body->product_id = *product_id;
  if (const validator::Check check = validator_->ValidateCreateProductVariantRequest(*body);
      !check) {
    return util::RefuseAndLog(response, request, check->code, check->message, kMethod,
                              "request validation failed", check->message);
  }
  // Read only after the input has passed, and bound by reference, so it is valid only while the
  // request is.
  const appcontext::Caller& caller = request.context.caller();
  util::HandleServiceResponse(response, request,
                              service_->CreateProductVariant(caller.organization_id, *body),
                              kMethod, "Failed to create product variant from service");
}

void ProductVariantHandler::GetProductVariantsByProduct(http::Request& request,
                                                        http::Response& response) const {
  constexpr std::string_view kMethod = "ProductVariantHandler::GetProductVariantsByProduct";
  // This id is refused with the product text, since the variants are looked up by their product.
  const std::optional<util::Uuid> product_id =
      util::PathUuid(request, response, "id", kInvalidProductID, kMethod);
  if (!product_id.has_value()) return;
  const appcontext::Caller& caller = request.context.caller();
  // No body or query is read, so the listing is governed by the organization and the product
  // alone.
  util::HandleServiceResponse(
      response, request,
      service_->GetProductVariantsByProductID(caller.organization_id, *product_id), kMethod,
      "Failed to list product variants from service");
}

void ProductVariantHandler::GetProductVariant(http::Request& request,
                                              http::Response& response) const {
  constexpr std::string_view kMethod = "ProductVariantHandler::GetProductVariant";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  const appcontext::Caller& caller = request.context.caller();
  util::HandleServiceResponse(response, request,
                              service_->GetProductVariantByID(caller.organization_id, *id), kMethod,
                              "Failed to get product variant from service");
}

void ProductVariantHandler::UpdateProductVariant(http::Request& request,
                                                 http::Response& response) const {
  constexpr std::string_view kMethod = "ProductVariantHandler::UpdateProductVariant";
  // Here the id is the variant's, and the body is decoded only if it parses.
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // The body's own fields go on untouched; unlike in CreateProductVariant, no product from the
  // path is written into it.
  util::Result<contract::UpdateProductVariantRequest> body =
      contract::UpdateProductVariantRequest::FromJson(request.body);
  if (!body.ok()) {
    // The client is told only that the body is invalid; the decoder's detail is passed as the
    // cause to log.
    return util::RefuseAndLog(response, request, constants::kCodeMissingInput,
                              "Invalid request body", kMethod, "request binding failed",
                              body.error().message);
  }
  if (const validator::Check check = validator_->ValidateUpdateProductVariantRequest(*body);
      !check) {
    return util::RefuseAndLog(response, request, check->code, check->message, kMethod,
                              "request validation failed", check->message);
  }
  const appcontext::Caller& caller = request.context.caller();
  util::HandleServiceResponse(response, request,
                              service_->UpdateProductVariant(caller.organization_id, *id, *body),
                              kMethod, "Failed to update product variant from service");
}

void ProductVariantHandler::DeleteProductVariant(http::Request& request,
                                                 http::Response& response) const {
  constexpr std::string_view kMethod = "ProductVariantHandler::DeleteProductVariant";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  const appcontext::Caller& caller = request.context.caller();
  // The service runs while the arguments are evaluated, so the deletion has succeeded or failed
  // before any answer is written.
  util::HandleServiceResponse(response, request,
                              service_->DeleteProductVariant(caller.organization_id, *id), kMethod,
                              "Failed to delete product variant from service");
}

}  // namespace handler
