/*
 * Creates, reads, lists, updates and deletes the ingredients of one organization. Create and
 * update check the unit and the named outlet against the scope, convert the request's doubles to
 * fixed-point values, save, and read the row again, because the answer carries the joined unit. An
 * update does all of this in one transaction on a locked row, while a create runs its checks,
 * insert and read one by one on the database.
 */
#include "internal/processor/ingredient_processor.h"

#include "internal/processor/named_outlet.h"
#include "internal/util/decimal.h"
#include "internal/util/paging.h"

namespace processor {

util::Result<entities::Ingredient> IngredientProcessorImpl::CreateIngredient(
    const util::OrganizationScope& scope, const contract::CreateIngredientRequest& request) {
  // Only the unit's presence in the scope matters here; the row that was read is not used.
  if (util::Result<entities::Unit> unit = units_->GetByID(*db_, scope, request.unit_id);
      !unit.ok()) {
    return unit.error();
  }
  if (util::Status outlet = CheckNamedOutlet(*outlets_, *db_, scope, request.outlet_id);
      !outlet.ok()) {
    return outlet.error();
  }
  entities::Ingredient ingredient;
  ingredient.id = util::Uuid::NewV4();
  ingredient.organization_id = scope.organization_id();
  ingredient.outlet_id = request.outlet_id;
  ingredient.name = request.name;
  ingredient.unit_id = request.unit_id;
  ingredient.cost = util::Money::FromDouble(request.cost);
  // UpdateIngredient has to use the same scale, or one and the same request value would be stored
  // as two different amounts.
  ingredient.stock = util::DoubleToFixed(request.stock, entities::kIngredientStockScale);
  ingredient.is_semi_finished = request.is_semi_finished;
  ingredient.is_active = request.is_active;
  ingredient.metadata = request.metadata;
  // One clock reading serves both fields, so a new row starts with equal times.
  ingredient.created_at = ingredient.updated_at = clock_->Now();
  if (util::Status created = ingredients_->Create(*db_, scope, ingredient); !created.ok()) {
    return created.error();
  }
  return ingredients_->GetByID(*db_, scope, ingredient.id);
}

util::Result<entities::Ingredient> IngredientProcessorImpl::GetIngredientByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  return ingredients_->GetByID(*db_, scope, id);
}

util::Result<models::ListPage<entities::Ingredient>> IngredientProcessorImpl::ListIngredients(
    const util::OrganizationScope& scope, const std::optional<util::Uuid>& outlet_id, int page,
    int limit, const std::string& search) {
  // The settled values serve both the query and the page built from it, so the answer reports what
  // was really used: page 0 with limit 500 becomes page 1 with limit 100.
  const util::PageQuery settled = util::SettlePageQuery({page, limit});
  repository::IngredientFilter filter{outlet_id, std::nullopt, std::nullopt};
  if (!search.empty()) filter.search = search;
  util::Result<repository::Page<entities::Ingredient>> found =
      ingredients_->GetAll(*db_, scope, filter, settled.page, settled.limit);
  if (!found.ok()) return found.error();
  // The rows go out as entities, so the mapping hands each one back unchanged.
  return models::BuildListPage(*found, settled, models::EmptyListPages::kZero,
                               [](const entities::Ingredient& row) { return row; });
}

util::Result<entities::Ingredient> IngredientProcessorImpl::UpdateIngredient(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const contract::UpdateIngredientRequest& request) {
  // Read, checked, saved and read back under the row lock: the answer is the
  // row as this request wrote it.
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<entities::Ingredient> {
    util::Result<entities::Ingredient> ingredient = ingredients_->GetByIDForUpdate(tx, scope, id);
    if (!ingredient.ok()) return ingredient.error();
    // A unit the row already has is not looked up again. The outlet below is checked even when it
    // stays the same.
    if (request.unit_id != ingredient->unit_id) {
      if (util::Result<entities::Unit> unit = units_->GetByID(tx, scope, request.unit_id);
          !unit.ok()) {
        return unit.error();
      }
    }
    if (util::Status outlet = CheckNamedOutlet(*outlets_, tx, scope, request.outlet_id);
        !outlet.ok()) {
      return outlet.error();
    }
    // The request replaces these fields outright, with no merge, so a caller has to send the
    // values it wants to keep as well. The id, the organization and the creation time stay as
    // read.
    ingredient->outlet_id = request.outlet_id;
    ingredient->name = request.name;
    ingredient->unit_id = request.unit_id;
    ingredient->cost = util::Money::FromDouble(request.cost);
    ingredient->stock = util::DoubleToFixed(request.stock, entities::kIngredientStockScale);
    ingredient->is_semi_finished = request.is_semi_finished;
    ingredient->is_active = request.is_active;
    ingredient->metadata = request.metadata;
    ingredient->updated_at = clock_->Now();
    if (util::Status saved = ingredients_->Update(tx, scope, *ingredient); !saved.ok()) {
      return saved.error();
    }
    return ingredients_->GetByID(tx, scope, id);
  });
}

util::Status IngredientProcessorImpl::DeleteIngredient(const util::OrganizationScope& scope,
                                                       const util::Uuid& id) {
  // No read or lock comes first; the repository's answer is passed on as it is.
  return ingredients_->Delete(*db_, scope, id);
}

}  // namespace processor
