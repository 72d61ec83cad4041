#pragma once

#include <memory>
#include <optional>
#include <string>

#include "internal/contract/ingredient_contract.h"
#include "internal/db/database.h"
#include "internal/entities/ingredient.h"
#include "internal/models/list_page.h"
#include "internal/repository/ingredient_repository.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/unit_repository.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace processor {

// The rules of ingredients. Every operation acts inside the caller's
// organization scope, and an ingredient's unit must be a unit of that organization;
// a record of another one is handled like an unknown id. So must an outlet a
// body names ("outlet not found" otherwise). Errors are the
// repositories', unwrapped ("sql: no rows in result set" for a missing
// ingredient or unit). Answers carry the joined unit.
class IngredientProcessor {
 public:
  virtual ~IngredientProcessor() = default;

  virtual util::Result<entities::Ingredient> CreateIngredient(
      const util::OrganizationScope& scope, const contract::CreateIngredientRequest& request) = 0;
  virtual util::Result<entities::Ingredient> GetIngredientByID(const util::OrganizationScope& scope,
                                                               const util::Uuid& id) = 0;
  // Page below 1 reads as 1, limit below 1 as 10 and above 100 as 100; an
  // empty search narrows nothing.
  virtual util::Result<models::ListPage<entities::Ingredient>> ListIngredients(
      const util::OrganizationScope& scope, const std::optional<util::Uuid>& outlet_id, int page,
      int limit, const std::string& search) = 0;
  virtual util::Result<entities::Ingredient> UpdateIngredient(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateIngredientRequest& request) = 0;
  virtual util::Status DeleteIngredient(const util::OrganizationScope& scope,
                                        const util::Uuid& id) = 0;
};

class IngredientProcessorImpl final : public IngredientProcessor {
 public:
  IngredientProcessorImpl(std::shared_ptr<db::Database> db,
                          std::shared_ptr<repository::IngredientRepository> ingredients,
                          std::shared_ptr<repository::UnitRepository> units,
                          std::shared_ptr<repository::OutletRepository> outlets,
                          std::shared_ptr<const util::Clock> clock)
      : db_(std::move(db)),
        ingredients_(std::move(ingredients)),
        units_(std::move(units)),
        outlets_(std::move(outlets)),
        clock_(std::move(clock)) {}

  util::Result<entities::Ingredient> CreateIngredient(
      const util::OrganizationScope& scope,
      const contract::CreateIngredientRequest& request) override;
  util::Result<entities::Ingredient> GetIngredientByID(const util::OrganizationScope& scope,
                                                       const util::Uuid& id) override;
  util::Result<models::ListPage<entities::Ingredient>> ListIngredients(
      const util::OrganizationScope& scope, const std::optional<util::Uuid>& outlet_id, int page,
      int limit, const std::string& search) override;
  util::Result<entities::Ingredient> UpdateIngredient(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateIngredientRequest& request) override;
  util::Status DeleteIngredient(const util::OrganizationScope& scope,
                                const util::Uuid& id) override;

 private:
  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::IngredientRepository> ingredients_;
  std::shared_ptr<repository::UnitRepository> units_;
  std::shared_ptr<repository::OutletRepository> outlets_;
  std::shared_ptr<const util::Clock> clock_;
};

}  // namespace processor
