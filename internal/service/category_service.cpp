/*
 * Each operation hands the scope and a converted request or an id to the processor, then converts
 * the model it gets back for the wire. Results holding one category pass through CategoryAnswer,
 * while listing and deletion return by their own paths. No state is kept between calls.
 */
#include "internal/service/category_service.h"

#include "internal/transformer/category_transformer.h"

namespace service {
namespace {

// Tests for an error before reading the value, since a failed result has no category to convert.
// The error moves unchanged from the model's Result type to the wire's.
util::Result<contract::CategoryResponse> CategoryAnswer(
    const util::Result<models::CategoryResponse>& category) {
  if (!category.ok()) return category.error();
  return transformer::CategoryModelToContract(*category);
}

}  // namespace

util::Result<contract::CategoryResponse> CategoryServiceImpl::CreateCategory(
    const util::OrganizationScope& scope, const contract::CreateCategoryRequest& request) {
  return CategoryAnswer(
      processor_->CreateCategory(scope, transformer::CreateCategoryRequestToModel(request)));
}

util::Result<contract::CategoryResponse> CategoryServiceImpl::UpdateCategory(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const contract::UpdateCategoryRequest& request) {
  // The id goes beside the converted request because the conversion sees only the request.
  return CategoryAnswer(
      processor_->UpdateCategory(scope, id, transformer::UpdateCategoryRequestToModel(request)));
}

util::Status CategoryServiceImpl::DeleteCategory(const util::OrganizationScope& scope,
                                                 const util::Uuid& id) {
  return processor_->DeleteCategory(scope, id);
}

util::Result<contract::CategoryResponse> CategoryServiceImpl::GetCategoryByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  return CategoryAnswer(processor_->GetCategoryByID(scope, id));
}

util::Result<contract::ListCategoriesResponse> CategoryServiceImpl::ListCategories(
    const util::OrganizationScope& scope, const contract::ListCategoriesRequest& request) {
  // A list is a different model type, so CategoryAnswer cannot take it; the same error-first order
  // is repeated here.
  util::Result<models::ListCategoriesResponse> list =
      processor_->ListCategories(scope, transformer::ListCategoriesRequestToModel(request));
  if (!list.ok()) return list.error();
  return transformer::ListCategoriesResponseToContract(*list);
}

}  // namespace service
