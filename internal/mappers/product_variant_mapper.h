#pragma once

#include "internal/entities/product_variant.h"
#include "internal/models/product_variant_model.h"

namespace mappers {

// The row of a new variant of product_id (the request's own product_id is not read).
entities::ProductVariant CreateProductVariantRequestToEntity(
    const util::Uuid& product_id, const models::CreateProductVariantRequest& request);
models::ProductVariantResponse ProductVariantEntityToResponse(
    const entities::ProductVariant& variant);
// Applies the given fields; metadata is merged key by key.
void UpdateProductVariantEntityFromRequest(entities::ProductVariant& variant,
                                           const models::UpdateProductVariantRequest& request);

}  // namespace mappers
