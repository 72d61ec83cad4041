/*
 * Runs the same three column checks for creating and for updating an ingredient and returns the
 * first failure.
 */
#include "internal/validator/ingredient_validator.h"

#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

// Serves both request types, which need members cost, stock and metadata. Cost is answered before
// stock, and stock before metadata.
template <typename Request>
Check StoredValuesFit(const Request& request) {
  return FirstFailure({FitsNumeric10_2("cost", request.cost),
                       FitsNumeric10_2("stock", request.stock),
                       MetadataSize("metadata", request.metadata)});
}

}  // namespace

Check IngredientValidatorImpl::ValidateCreateIngredientRequest(
    const contract::CreateIngredientRequest& request) const {
  return StoredValuesFit(request);
}

Check IngredientValidatorImpl::ValidateUpdateIngredientRequest(
    const contract::UpdateIngredientRequest& request) const {
  return StoredValuesFit(request);
}

}  // namespace validator
