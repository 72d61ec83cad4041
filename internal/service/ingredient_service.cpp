/*
 * Hands each ingredient call to the processor with its arguments unchanged and returns the
 * processor's result as it came. No conversion, check or error wrapping happens at this layer, so
 * refusals and their texts come from below.
 */
#include "internal/service/ingredient_service.h"

namespace service {

util::Result<entities::Ingredient> IngredientServiceImpl::CreateIngredient(
    const contract::CreateIngredientRequest& request) {
  // The organization is not a separate argument here, unlike in the other calls; the request is
  // all the processor gets.
  return processor_->CreateIngredient(request);
}

util::Result<entities::Ingredient> IngredientServiceImpl::GetIngredientByID(
    const util::Uuid& id, const util::Uuid& organization_id) {
  return processor_->GetIngredientByID(id, organization_id);
}

util::Result<models::ListPage<entities::Ingredient>> IngredientServiceImpl::ListIngredients(
    const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id, int page,
    int limit, const std::string& search) {
  // Page and limit are forwarded without a range check, and an absent outlet_id stays absent.
  return processor_->ListIngredients(organization_id, outlet_id, page, limit, search);
}

util::Result<entities::Ingredient> IngredientServiceImpl::UpdateIngredient(
    const util::Uuid& id, const util::Uuid& organization_id,
    const contract::UpdateIngredientRequest& request) {
  return processor_->UpdateIngredient(id, organization_id, request);
}

util::Status IngredientServiceImpl::DeleteIngredient(const util::Uuid& id,
                                                     const util::Uuid& organization_id) {
  return processor_->DeleteIngredient(id, organization_id);
}

}  // namespace service
