/*
 * Carries product requests to the processor and product records back, with a transformer on each
 * side of the call. The scope passes through untouched to each processor call, so this layer makes
 * no decision about which products a caller may reach. Answers holding one product share a helper;
 * the list unwraps its own result type.
 */
#include "internal/service/product_service.h"

#include "internal/transformer/product_transformer.h"

namespace service {
namespace {

// Gives create, update and lookup the same error handling, so a change to how one product is
// answered belongs here. The result must be tested before it is dereferenced.
util::Result<contract::ProductResponse> ProductAnswer(
    const util::Result<models::ProductResponse>& product) {
  if (!product.ok()) return product.error();
  return transformer::ProductModelResponseToResponse(*product);
}

}  // namespace

util::Result<contract::ProductResponse> ProductServiceImpl::CreateProduct(
    const util::OrganizationScope& scope, const contract::CreateProductRequest& request) {
  return ProductAnswer(
      processor_->CreateProduct(scope, transformer::CreateProductRequestToModel(request)));
}

util::Result<contract::ProductResponse> ProductServiceImpl::UpdateProduct(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const contract::UpdateProductRequest& request) {
  return ProductAnswer(
      processor_->UpdateProduct(scope, id, transformer::UpdateProductRequestToModel(request)));
}

// Needs neither transformer: the id goes in and the status comes out as they are.
util::Status ProductServiceImpl::DeleteProduct(const util::OrganizationScope& scope,
                                               const util::Uuid& id) {
  return processor_->DeleteProduct(scope, id);
}

util::Result<contract::ProductResponse> ProductServiceImpl::GetProductByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  return ProductAnswer(processor_->GetProductByID(scope, id));
}

util::Result<contract::ListProductsResponse> ProductServiceImpl::ListProducts(
    const util::OrganizationScope& scope, const contract::ListProductsRequest& request) {
  util::Result<models::ListProductsResponse> list =
      processor_->ListProducts(scope, transformer::ListProductsRequestToModel(request));
  if (!list.ok()) return list.error();
  return transformer::ListProductsResponseToResponse(*list);
}

}  // namespace service
