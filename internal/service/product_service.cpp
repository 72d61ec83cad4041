/*
 * Handles product creation, change, removal, lookup and listing by calling the processor and
 * serialising its result, with requests converted to models on the way in. ProductAnswer finishes
 * every operation that yields a single product; delete and list do their own check because they
 * succeed with a message and a list record. All failures end in Failure, which gives them one
 * shared entity name.
 */
#include "internal/service/product_service.h"

#include "internal/transformer/product_transformer.h"

namespace service {
namespace {

constexpr const char* kEntity = "product_service";

contract::Response Failure(const util::Error& error) {
  return contract::BuildServiceErrorResponse(kEntity, error.message);
}

// Callers pass the processor's result directly as a temporary; it stays alive until this call has
// built the response.
contract::Response ProductAnswer(const util::Result<models::ProductResponse>& product) {
  if (!product.ok()) return Failure(product.error());
  return contract::Response::Success(
      transformer::ProductModelResponseToResponse(*product).ToJson());
}

}  // namespace

contract::Response ProductServiceImpl::CreateProduct(
    const util::Uuid& organization_id, const contract::CreateProductRequest& request) {
  // The organization goes into the conversion here, so it reaches the processor with the model;
  // UpdateProduct hands it over as a separate argument.
  return ProductAnswer(processor_->CreateProduct(
      transformer::CreateProductRequestToModel(organization_id, request)));
}

contract::Response ProductServiceImpl::UpdateProduct(
    const util::Uuid& organization_id, const util::Uuid& id,
    const contract::UpdateProductRequest& request) {
  return ProductAnswer(processor_->UpdateProduct(
      organization_id, id, transformer::UpdateProductRequestToModel(request)));
}

contract::Response ProductServiceImpl::DeleteProduct(const util::Uuid& organization_id,
                                                     const util::Uuid& id) {
  if (util::Status deleted = processor_->DeleteProduct(organization_id, id); !deleted.ok()) {
    return Failure(deleted.error());
  }
  return contract::Response::Success(contract::Json{{"message", "Product deleted successfully"}});
}

contract::Response ProductServiceImpl::GetProductByID(const util::Uuid& organization_id,
                                                      const util::Uuid& id) {
  return ProductAnswer(processor_->GetProductByID(organization_id, id));
}

contract::Response ProductServiceImpl::ListProducts(const contract::ListProductsRequest& request) {
  util::Result<models::ListProductsResponse> list =
      processor_->ListProducts(transformer::ListProductsRequestToModel(request));
  if (!list.ok()) return Failure(list.error());
  return contract::Response::Success(transformer::ListProductsResponseToResponse(*list).ToJson());
}

}  // namespace service
