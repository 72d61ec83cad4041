/*
 * Carries out the product-variant operations and answers response envelopes. A single-variant
 * result normally goes through VariantAnswer, which serialises it or hands its error to Failure.
 * Creation looks at the error first, because a refusal is answered as a request error rather than
 * a service error. The list by product and the delete build their own success bodies.
 */
#include "internal/service/product_variant_service.h"

#include "internal/constants/error_codes.h"
#include "internal/transformer/product_variant_transformer.h"

namespace service {
namespace {

constexpr const char* kEntity = "product_variant_service";

contract::Response Failure(const util::Error& error) {
  return contract::BuildServiceErrorResponse(kEntity, error.message);
}

// Shared so that create, update and lookup serialise a variant the same way.
contract::Response VariantAnswer(const util::Result<models::ProductVariantResponse>& variant) {
  if (!variant.ok()) return Failure(variant.error());
  return contract::Response::Success(
      transformer::ProductVariantModelResponseToResponse(*variant).ToJson());
}

}  // namespace

contract::Response ProductVariantServiceImpl::CreateProductVariant(
    const util::Uuid& organization_id, const contract::CreateProductVariantRequest& request) {
  util::Result<models::ProductVariantResponse> created = processor_->CreateProductVariant(
      organization_id, transformer::CreateProductVariantRequestToModel(request));
  // ok() is tested first, so error() is read only on a failed result. A refused creation leaves
  // here with kCodeInvalidInput and the processor's message; any other failure, and success too,
  // falls through to VariantAnswer.
  if (!created.ok() && created.error().IsRefused()) {
    return contract::BuildRequestErrorResponse(std::string(constants::kCodeInvalidInput),
                                               created.error().message);
  }
  return VariantAnswer(created);
}

contract::Response ProductVariantServiceImpl::UpdateProductVariant(
    const util::Uuid& organization_id, const util::Uuid& id,
    const contract::UpdateProductVariantRequest& request) {
  return VariantAnswer(processor_->UpdateProductVariant(
      organization_id, id, transformer::UpdateProductVariantRequestToModel(request)));
}

contract::Response ProductVariantServiceImpl::DeleteProductVariant(
    const util::Uuid& organization_id, const util::Uuid& id) {
  if (util::Status deleted = processor_->DeleteProductVariant(organization_id, id); !deleted.ok()) {
    return Failure(deleted.error());
  }
  return contract::Response::Success(
      contract::Json{{"message", "Product variant deleted successfully"}});
}

contract::Response ProductVariantServiceImpl::GetProductVariantByID(
    const util::Uuid& organization_id, const util::Uuid& id) {
  return VariantAnswer(processor_->GetProductVariantByID(organization_id, id));
}

contract::Response ProductVariantServiceImpl::GetProductVariantsByProductID(
    const util::Uuid& organization_id, const util::Uuid& product_id) {
  util::Result<std::vector<models::ProductVariantResponse>> variants =
      processor_->GetProductVariantsByProductID(organization_id, product_id);
  if (!variants.ok()) return Failure(variants.error());
  // Begins as an empty array, so a successful result without variants answers an empty list.
  contract::Json items = contract::Json::array();
  for (const contract::ProductVariantResponse& variant :
       transformer::ProductVariantsToResponses(*variants)) {
    // Variants keep the order in which the transformer returns them.
    items.push_back(variant.ToJson());
  }
  return contract::Response::Success(std::move(items));
}

}  // namespace service
