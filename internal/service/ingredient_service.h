/*
 * Declares the ingredient operations and an implementation that forwards them to an ingredient
 * processor. Requests use the contract types directly, while answers are entity records or a page
 * of them, so a change to the entity reaches the callers of this interface. Callers must test each
 * result for an error before reading it.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "internal/contract/ingredient_contract.h"
#include "internal/entities/ingredient.h"
#include "internal/processor/ingredient_processor.h"
#include "internal/util/result.h"

namespace service {

// The ingredient endpoints' service: records (a list as its answer page) and
// errors as the processor gives them; the handler builds the answer.
class IngredientService {
 public:
  // Needed because implementations are owned and destroyed through this interface.
  virtual ~IngredientService() = default;

  virtual util::Result<entities::Ingredient> CreateIngredient(
      const contract::CreateIngredientRequest& request) = 0;
  // The ingredient id comes before the organization id; both have the same type, so a swap
  // compiles silently.
  virtual util::Result<entities::Ingredient> GetIngredientByID(
      const util::Uuid& id, const util::Uuid& organization_id) = 0;
  // An empty outlet_id means no outlet was given. Page and limit are neighbouring ints, so their
  // order matters at the call site.
  virtual util::Result<models::ListPage<entities::Ingredient>> ListIngredients(
      const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id, int page,
      int limit, const std::string& search) = 0;
  virtual util::Result<entities::Ingredient> UpdateIngredient(
      const util::Uuid& id, const util::Uuid& organization_id,
      const contract::UpdateIngredientRequest& request) = 0;
  virtual util::Status DeleteIngredient(const util::Uuid& id,
                                        const util::Uuid& organization_id) = 0;
};

// The processor's records are the domain records, so calls pass straight through.
class IngredientServiceImpl final : public IngredientService {
 public:
  // A null processor would fail at the first call, not here, so it must be valid on construction.
  explicit IngredientServiceImpl(std::shared_ptr<processor::IngredientProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<entities::Ingredient> CreateIngredient(
      const contract::CreateIngredientRequest& request) override;
  util::Result<entities::Ingredient> GetIngredientByID(const util::Uuid& id,
                                                       const util::Uuid& organization_id) override;
  util::Result<models::ListPage<entities::Ingredient>> ListIngredients(
      const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id, int page,
      int limit, const std::string& search) override;
  util::Result<entities::Ingredient> UpdateIngredient(
      const util::Uuid& id, const util::Uuid& organization_id,
      const contract::UpdateIngredientRequest& request) override;
  util::Status DeleteIngredient(const util::Uuid& id, const util::Uuid& organization_id) override;

 private:
  // Sole state of the service; shared ownership keeps it valid between calls.
  std::shared_ptr<processor::IngredientProcessor> processor_;
};

}  // namespace service
