#include "internal/transformer/category_transformer.h"

namespace transformer {
namespace {

constexpr const char* kShownBusinessType = "restaurant";

}  // namespace

contract::CategoryResponse CategoryModelToContract(const models::CategoryResponse& category) {
  contract::CategoryResponse out;
  out.id = category.id.ToString();
  out.organization_id = category.organization_id.ToString();
  out.name = category.name;
  out.description = category.description;
  // Every category answers this constant; no business type is read from the model.
  out.business_type = kShownBusinessType;
  out.created_at = util::FormatRfc3339(category.created_at);
  out.updated_at = util::FormatRfc3339(category.updated_at);
  return out;
}

contract::ListCategoriesResponse ListCategoriesResponseToContract(
    const models::ListCategoriesResponse& list) {
  contract::ListCategoriesResponse out;
  for (const models::CategoryResponse& category : list.items) {
    out.categories.push_back(CategoryModelToContract(category));
  }
  // Page figures are copied, not computed: with total 12 and limit 5, total_pages is 3 only if the
  // model already says so.
  out.total_count = list.total;
  out.page = list.page;
  out.limit = list.limit;
  out.total_pages = list.total_pages;
  return out;
}

models::CreateCategoryRequest CreateCategoryRequestToModel(
    const contract::CreateCategoryRequest& request) {
  models::CreateCategoryRequest out;
  out.name = request.name;
  out.description = request.description;
  return out;
}

models::UpdateCategoryRequest UpdateCategoryRequestToModel(
    const contract::UpdateCategoryRequest& request) {
  models::UpdateCategoryRequest out;
  out.name = request.name;
  out.description = request.description;
  return out;
}

models::ListCategoriesRequest ListCategoriesRequestToModel(
    const contract::ListCategoriesRequest& request) {
  models::ListCategoriesRequest out;
  out.page = request.page;
  out.limit = request.limit;
  out.search = request.search;
  out.business_type = request.business_type;
  return out;
}

}  // namespace transformer
