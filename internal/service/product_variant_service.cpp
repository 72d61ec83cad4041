/*
 * Handles a product's variants by converting requests to models, calling the processor and
 * converting its records back. Create, update and lookup by id answer one variant through a shared
 * helper. Lookup by product id answers many, and wraps the converted vector in a response record.
 * A refusal from the processor takes the same path as other errors and leaves before conversion.
 */
#include "internal/service/product_variant_service.h"

#include "internal/transformer/product_variant_transformer.h"

namespace service {
namespace {

// On failure no variant exists to read, so the error returns before the dereference.
util::Result<contract::ProductVariantResponse> VariantAnswer(
    const util::Result<models::ProductVariantResponse>& variant) {
  if (!variant.ok()) return variant.error();
  return transformer::ProductVariantModelResponseToResponse(*variant);
}

}  // namespace

util::Result<contract::ProductVariantResponse> ProductVariantServiceImpl::CreateProductVariant(
    const util::OrganizationScope& scope, const contract::CreateProductVariantRequest& request) {
  return VariantAnswer(processor_->CreateProductVariant(
      scope, transformer::CreateProductVariantRequestToModel(request)));
}

util::Result<contract::ProductVariantResponse> ProductVariantServiceImpl::UpdateProductVariant(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const contract::UpdateProductVariantRequest& request) {
  return VariantAnswer(processor_->UpdateProductVariant(
      scope, id, transformer::UpdateProductVariantRequestToModel(request)));
}

util::Status ProductVariantServiceImpl::DeleteProductVariant(const util::OrganizationScope& scope,
                                                             const util::Uuid& id) {
  return processor_->DeleteProductVariant(scope, id);
}

util::Result<contract::ProductVariantResponse> ProductVariantServiceImpl::GetProductVariantByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  return VariantAnswer(processor_->GetProductVariantByID(scope, id));
}

util::Result<contract::ProductVariantsResponse>
ProductVariantServiceImpl::GetProductVariantsByProductID(const util::OrganizationScope& scope,
                                                         const util::Uuid& product_id) {
  util::Result<std::vector<models::ProductVariantResponse>> variants =
      processor_->GetProductVariantsByProductID(scope, product_id);
  if (!variants.ok()) return variants.error();
  // The braces place the converted vector in the response record's first member. A successful but
  // empty vector is not treated as an error: it reaches the conversion like a filled one.
  return contract::ProductVariantsResponse{transformer::ProductVariantsToResponses(*variants)};
}

}  // namespace service
