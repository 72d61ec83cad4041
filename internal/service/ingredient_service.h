/*
 * Declares the ingredient operations and their implementation over a shared processor. The
 * contract request types go through to the processor as they are, so a change to one of them
 * reaches the processor's interface too. Answers are contract records, singly or in a paginated
 * wrapper.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "internal/contract/ingredient_contract.h"
#include "internal/contract/pagination.h"
#include "internal/processor/ingredient_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// The ingredient endpoints' service: the processor's records as wire records,
// and its errors as they are; the handler answers them.
class IngredientService {
 public:
  // Needed because implementations may be owned and deleted through this base type.
  virtual ~IngredientService() = default;

  virtual util::Result<contract::IngredientResponse> CreateIngredient(
      const util::OrganizationScope& scope, const contract::CreateIngredientRequest& request) = 0;
  virtual util::Result<contract::IngredientResponse> GetIngredientByID(
      const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  // outlet_id is optional, so a caller can leave the outlet unnamed instead of passing a nil id.
  // The page, limit and search text are handed to the processor as given; IngredientServiceImpl
  // neither clamps nor defaults them.
  virtual util::Result<contract::PaginatedResponse<contract::IngredientResponse>> ListIngredients(
      const util::OrganizationScope& scope, const std::optional<util::Uuid>& outlet_id, int page,
      int limit, const std::string& search) = 0;
  virtual util::Result<contract::IngredientResponse> UpdateIngredient(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateIngredientRequest& request) = 0;
  // Reports success or the processor's error, with no copy of the deleted ingredient.
  virtual util::Status DeleteIngredient(const util::OrganizationScope& scope,
                                        const util::Uuid& id) = 0;
};

// Final, so behavior is varied by another IngredientService or another processor, not by deriving
// from this class.
class IngredientServiceImpl final : public IngredientService {
 public:
  // Explicit, so a processor pointer does not turn into a service by accident.
  explicit IngredientServiceImpl(std::shared_ptr<processor::IngredientProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<contract::IngredientResponse> CreateIngredient(
      const util::OrganizationScope& scope,
      const contract::CreateIngredientRequest& request) override;
  util::Result<contract::IngredientResponse> GetIngredientByID(const util::OrganizationScope& scope,
                                                               const util::Uuid& id) override;
  util::Result<contract::PaginatedResponse<contract::IngredientResponse>> ListIngredients(
      const util::OrganizationScope& scope, const std::optional<util::Uuid>& outlet_id, int page,
      int limit, const std::string& search) override;
  util::Result<contract::IngredientResponse> UpdateIngredient(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateIngredientRequest& request) override;
  util::Status DeleteIngredient(const util::OrganizationScope& scope,
                                const util::Uuid& id) override;

 private:
  // Shared with whoever else holds the processor, and used without a null test.
  std::shared_ptr<processor::IngredientProcessor> processor_;
};

}  // namespace service
