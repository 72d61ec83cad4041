/*
 * Turns category requests into finished response envelopes. A wire request is converted to a model
 * and handed to the processor, and the outcome is converted back and rendered as JSON. Create,
 * update and get share CategoryAnswer for that last step, while delete and list build their
 * answers themselves because their results have another shape. A failure on any path ends in
 * Failure.
 */
#include "internal/service/category_service.h"

#include "internal/transformer/category_transformer.h"

namespace service {
namespace {

constexpr const char* kEntity = "category_service";

// Keeps just the message of the error; its kind is not passed on, so errors of different kinds
// differ in the envelope by their text alone.
contract::Response Failure(const util::Error& error) {
  return contract::BuildServiceErrorResponse(kEntity, error.message);
}

contract::Response CategoryAnswer(const util::Result<models::CategoryResponse>& category) {
  // The dereference below relies on this check having passed.
  if (!category.ok()) return Failure(category.error());
  return contract::Response::Success(transformer::CategoryModelToContract(*category).ToJson());
}

}  // namespace

contract::Response CategoryServiceImpl::CreateCategory(
    const appcontext::Caller& caller, const contract::CreateCategoryRequest& request) {
  // The organization goes into the model itself here, whereas update hands it to the processor as
  // a separate argument.
  return CategoryAnswer(processor_->CreateCategory(
      transformer::CreateCategoryRequestToModel(request, caller.organization_id)));
}

contract::Response CategoryServiceImpl::UpdateCategory(
    const util::Uuid& organization_id, const util::Uuid& id,
    const contract::UpdateCategoryRequest& request) {
  return CategoryAnswer(processor_->UpdateCategory(
      organization_id, id, transformer::UpdateCategoryRequestToModel(request)));
}

contract::Response CategoryServiceImpl::DeleteCategory(const util::Uuid& organization_id,
                                                       const util::Uuid& id) {
  // A Status carries no record, so success answers a fixed message object instead of a category.
  if (util::Status deleted = processor_->DeleteCategory(organization_id, id); !deleted.ok()) {
    return Failure(deleted.error());
  }
  return contract::Response::Success(contract::Json{{"message", "Category deleted successfully"}});
}

contract::Response CategoryServiceImpl::GetCategoryByID(const util::Uuid& organization_id,
                                                        const util::Uuid& id) {
  return CategoryAnswer(processor_->GetCategoryByID(organization_id, id));
}

contract::Response CategoryServiceImpl::ListCategories(
    const contract::ListCategoriesRequest& request) {
  // The request is the sole input, so an organization filter has to travel inside it.
  util::Result<models::ListCategoriesResponse> list =
      processor_->ListCategories(transformer::ListCategoriesRequestToModel(request));
  if (!list.ok()) return Failure(list.error());
  return contract::Response::Success(transformer::ListCategoriesResponseToContract(*list).ToJson());
}

}  // namespace service
