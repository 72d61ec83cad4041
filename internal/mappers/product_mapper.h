#pragma once

#include "internal/entities/product.h"
#include "internal/models/product_model.h"

namespace mappers {

// The row of a new product (its organization is the scope's): active, cost never below 0,
// "restaurant" and "kitchen" for an empty business or printer type. Variants are rows of their own.
entities::Product CreateProductRequestToEntity(const models::CreateProductRequest& request);
// The product with its loaded variants.
models::ProductResponse ProductEntityToResponse(const entities::Product& product);
// Applies the given fields (an empty SKU or printer type is stored as given);
// metadata is merged key by key.
void UpdateProductEntityFromRequest(entities::Product& product,
                                    const models::UpdateProductRequest& request);

}  // namespace mappers
