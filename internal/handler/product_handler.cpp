/*
 * Serves create, list, read, update and delete for products. Input is decoded from the JSON body,
 * the query or the path, the validator checks a decoded body or list query, and the service is
 * called last with the caller's organization. A failing stage ends the request, so the service is
 * not reached with input that did not decode or pass its check. Get and delete carry only a path
 * id and go from parsing it directly to the service.
 */
#include "internal/handler/product_handler.h"

#include "internal/constants/error_codes.h"
#include "internal/util/http_util.h"
#include "internal/util/paging.h"
#include "internal/util/query_util.h"

namespace handler {
namespace {

constexpr std::string_view kInvalidID = "Invalid product ID";

}  // namespace

void ProductHandler::CreateProduct(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "ProductHandler::CreateProduct";
  util::Result<contract::CreateProductRequest> body =
      contract::CreateProductRequest::FromJson(request.body);
  if (!body.ok()) {
    // The decode error's text is passed twice, once as the client's message and once as the cause
    // to log.
    return util::RefuseAndLog(response, request, constants::kCodeMissingInput, body.error().message,
                              kMethod, "request binding failed", body.error().message);
  }
  // Dereferencing the body is valid only here, after the decode is known to have succeeded.
  if (const validator::Check check = validator_->ValidateCreateProductRequest(*body); !check) {
    return util::RefuseAndLog(response, request, check->code, check->message, kMethod,
                              "request validation failed", check->message);
  }
  util::HandleServiceResponse(
      response, request, service_->CreateProduct(request.context.caller().organization_id, *body),
      kMethod, "Failed to create product from service");
}

void ProductHandler::ListProducts(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "ProductHandler::ListProducts";
  const util::PageQuery page = util::ReadPageQuery(request);
  contract::ListProductsRequest list;
  // Any organization_id of the query is replaced by the caller's.
  list.organization_id = request.context.caller().organization_id;
  list.page = page.page;
  list.limit = page.limit;
  list.search = util::NonEmptyQuery(request, "search");
  list.business_type = util::NonEmptyQuery(request, "business_type");
  list.category_id = util::UuidQuery(request, "category_id");
  list.is_active = util::BoolQuery(request, "is_active");
  // Nothing here compares the two bounds: with min_price=20 and max_price=5 both values go into
  // the list request as read, and it is passed to the validator that way.
  list.min_price = util::DecimalQuery(request, "min_price");
  list.max_price = util::DecimalQuery(request, "max_price");
  if (const validator::Check check = validator_->ValidateListProductsRequest(list); !check) {
    return util::RefuseAndLog(response, request, check->code, check->message, kMethod,
                              "request validation failed", check->message);
  }
  util::HandleServiceResponse(response, request, service_->ListProducts(list), kMethod,
                              "Failed to list products from service");
}

void ProductHandler::GetProduct(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "ProductHandler::GetProduct";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  // PathUuid received the response and kInvalidID, so nothing is written here before leaving.
  if (!id.has_value()) return;
  util::HandleServiceResponse(
      response, request, service_->GetProductByID(request.context.caller().organization_id, *id),
      kMethod, "Failed to get product from service");
}

void ProductHandler::UpdateProduct(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "ProductHandler::UpdateProduct";
  // Parsed before the body, so a malformed id ends the request without any JSON being decoded.
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  util::Result<contract::UpdateProductRequest> body =
      contract::UpdateProductRequest::FromJson(request.body);
  if (!body.ok()) {
    // Unlike in CreateProduct, the client sees only a fixed text; the decoder's message is passed
    // on as the logged cause.
    return util::RefuseAndLog(response, request, constants::kCodeMissingInput,
                              "Invalid request body", kMethod, "request binding failed",
                              body.error().message);
  }
  if (const validator::Check check = validator_->ValidateUpdateProductRequest(*body); !check) {
    return util::RefuseAndLog(response, request, check->code, check->message, kMethod,
                              "request validation failed", check->message);
  }
  util::HandleServiceResponse(
      response, request,
      service_->UpdateProduct(request.context.caller().organization_id, *id, *body), kMethod,
      "Failed to update product from service");
}

void ProductHandler::DeleteProduct(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "ProductHandler::DeleteProduct";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // The organization travels with the id, which lets the service confine the deletion to the
  // caller's products. The id alone says nothing about who owns the product.
  util::HandleServiceResponse(
      response, request, service_->DeleteProduct(request.context.caller().organization_id, *id),
      kMethod, "Failed to delete product from service");
}

}  // namespace handler
