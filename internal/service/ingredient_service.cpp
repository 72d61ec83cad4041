/*
 * Passes ingredient requests to the processor and turns the entities it returns into contract
 * records. No model conversion happens on the way in: the processor accepts the contract requests
 * themselves. Errors come back unchanged, through IngredientAnswer for single records and by the
 * same test in ListIngredients.
 */
#include "internal/service/ingredient_service.h"

namespace service {
namespace {

// The const reference also binds to the temporary a processor call returns, which lives until the
// whole return expression in the caller is done. The response is built as a new value, so nothing
// refers to that temporary afterwards.
util::Result<contract::IngredientResponse> IngredientAnswer(
    const util::Result<entities::Ingredient>& ingredient) {
  if (!ingredient.ok()) return ingredient.error();
  return contract::IngredientEntityToResponse(*ingredient);
}

}  // namespace

util::Result<contract::IngredientResponse> IngredientServiceImpl::CreateIngredient(
    const util::OrganizationScope& scope, const contract::CreateIngredientRequest& request) {
  return IngredientAnswer(processor_->CreateIngredient(scope, request));
}

util::Result<contract::IngredientResponse> IngredientServiceImpl::GetIngredientByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  return IngredientAnswer(processor_->GetIngredientByID(scope, id));
}

util::Result<contract::PaginatedResponse<contract::IngredientResponse>>
IngredientServiceImpl::ListIngredients(const util::OrganizationScope& scope,
                                       const std::optional<util::Uuid>& outlet_id, int page,
                                       int limit, const std::string& search) {
  util::Result<models::ListPage<entities::Ingredient>> ingredients =
      processor_->ListIngredients(scope, outlet_id, page, limit, search);
  if (!ingredients.ok()) return ingredients.error();
  // The converter is passed as a function, so list entries take the same form as the single
  // records from IngredientAnswer.
  return contract::ToPaginatedResponse(*ingredients, contract::IngredientEntityToResponse);
}

util::Result<contract::IngredientResponse> IngredientServiceImpl::UpdateIngredient(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const contract::UpdateIngredientRequest& request) {
  return IngredientAnswer(processor_->UpdateIngredient(scope, id, request));
}

util::Status IngredientServiceImpl::DeleteIngredient(const util::OrganizationScope& scope,
                                                     const util::Uuid& id) {
  return processor_->DeleteIngredient(scope, id);
}

}  // namespace service
