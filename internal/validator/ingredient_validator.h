#pragma once

#include "internal/contract/ingredient_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the ingredient endpoints. Bodies are stored as sent,
// so the only rule is the columns' own: cost, then stock, must fit
// numeric(10,2).
class IngredientValidator {
 public:
  virtual ~IngredientValidator() = default;

  virtual Check ValidateCreateIngredientRequest(
      const contract::CreateIngredientRequest& request) const = 0;
  virtual Check ValidateUpdateIngredientRequest(
      const contract::UpdateIngredientRequest& request) const = 0;
};

class IngredientValidatorImpl final : public IngredientValidator {
 public:
  Check ValidateCreateIngredientRequest(
      const contract::CreateIngredientRequest& request) const override;
  Check ValidateUpdateIngredientRequest(
      const contract::UpdateIngredientRequest& request) const override;
};

}  // namespace validator
