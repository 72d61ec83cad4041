/*
 * Checks that the amounts in an ingredient request fit their database columns, with create and
 * update going through the same template.
 */
#include "internal/validator/ingredient_validator.h"

#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

// Takes either request type, as long as it has cost and stock; when both are out of range, the
// cost is reported.
template <typename Request>
Check AmountsFit(const Request& request) {
  return FirstFailure(
      {FitsNumeric10_2("cost", request.cost), FitsNumeric10_2("stock", request.stock)});
}

}  // namespace

Check IngredientValidatorImpl::ValidateCreateIngredientRequest(
    const contract::CreateIngredientRequest& request) const {
  return AmountsFit(request);
}

Check IngredientValidatorImpl::ValidateUpdateIngredientRequest(
    const contract::UpdateIngredientRequest& request) const {
  return AmountsFit(request);
}

}  // namespace validator
