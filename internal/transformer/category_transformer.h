#pragma once

#include "internal/contract/category_contract.h"
#include "internal/models/category_model.h"

namespace transformer {

// business_type is always "restaurant" and metadata always empty on the wire.
contract::CategoryResponse CategoryModelToContract(const models::CategoryResponse& category);
contract::ListCategoriesResponse ListCategoriesResponseToContract(
    const models::ListCategoriesResponse& list);
// The body's business_type and metadata are not passed on; the category is
// created in the caller's organization.
models::CreateCategoryRequest CreateCategoryRequestToModel(
    const contract::CreateCategoryRequest& request);
models::UpdateCategoryRequest UpdateCategoryRequestToModel(
    const contract::UpdateCategoryRequest& request);
models::ListCategoriesRequest ListCategoriesRequestToModel(
    const contract::ListCategoriesRequest& request);

}  // namespace transformer
