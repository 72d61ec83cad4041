/*
 * Declares the conversions of products in both directions: create, update and list requests become
 * models, and single products, vectors and pages become answers. The page conversion builds on the
 * vector one, and that on the single one, so a new answer field needs filling in one place only.
 */
#pragma once

#include <vector>

#include "internal/contract/product_contract.h"
#include "internal/models/product_model.h"

namespace transformer {

// The product is created in the caller's organization.
models::CreateProductRequest CreateProductRequestToModel(
    const contract::CreateProductRequest& request);
models::UpdateProductRequest UpdateProductRequestToModel(
    const contract::UpdateProductRequest& request);
models::ListProductsRequest ListProductsRequestToModel(
    const contract::ListProductsRequest& request);
contract::ProductResponse ProductModelResponseToResponse(const models::ProductResponse& product);
std::vector<contract::ProductResponse> ProductsToResponses(
    const std::vector<models::ProductResponse>& products);
contract::ListProductsResponse ListProductsResponseToResponse(
    const models::ListProductsResponse& list);

}  // namespace transformer
