/*
 * Declares the conversions of product variants between contract and model types: create and update
 * requests go towards the models, and stored variants come back as responses, singly or as a list
 * in the same order.
 */
#pragma once

#include <vector>

#include "internal/contract/product_variant_contract.h"
#include "internal/models/product_variant_model.h"

namespace transformer {

models::CreateProductVariantRequest CreateProductVariantRequestToModel(
    const contract::CreateProductVariantRequest& request);
models::UpdateProductVariantRequest UpdateProductVariantRequestToModel(
    const contract::UpdateProductVariantRequest& request);
contract::ProductVariantResponse ProductVariantModelResponseToResponse(
    const models::ProductVariantResponse& variant);
std::vector<contract::ProductVariantResponse> ProductVariantsToResponses(
    const std::vector<models::ProductVariantResponse>& variants);

}  // namespace transformer
