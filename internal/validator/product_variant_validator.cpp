/*
 * Checks the requests that create or update a single product variant. Each method first settles
 * ids, presence and the name with early returns, then leaves amounts and metadata to one shared
 * template, so those answer last.
 */
#include "internal/validator/product_variant_validator.h"

#include "internal/util/string_util.h"
#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

constexpr std::size_t kMaxNameLength = 255;

// The amounts' columns and the metadata bound, checked after every other rule.
template <typename Request>
Check StoredValuesFit(const Request& request) {
  // Position decides the answer: a price_modifier that does not fit wins over a bad cost.
  return FirstFailure({FitsNumeric10_2("price_modifier", request.price_modifier),
                       FitsNumeric10_2("cost", request.cost),
                       MetadataSize("metadata", request.metadata)});
}

}  // namespace

Check ProductVariantValidatorImpl::ValidateCreateProductVariantRequest(
    const contract::CreateProductVariantRequest& request) const {
  if (request.product_id.IsNil()) return Missing("product_id is required");
  if (util::TrimSpace(request.name).empty()) return Missing("name is required");
  // The blank test above covers the lower end, so only the upper one remains.
  if (request.name.size() > kMaxNameLength) {
    return Invalid("name must be between 1 and 255 characters");
  }
  return StoredValuesFit(request);
}

Check ProductVariantValidatorImpl::ValidateUpdateProductVariantRequest(
    const contract::UpdateProductVariantRequest& request) const {
  // Presence is enough here; the values are judged below.
  if (!request.name && !request.price_modifier && !request.cost && !request.metadata) {
    return Missing("at least one field must be provided for update");
  }
  if (request.name.has_value()) {
    // Blank is Invalid, not Missing as on create, because the name may be left out.
    if (util::TrimSpace(*request.name).empty()) return Invalid("name cannot be empty");
    if (request.name->size() > kMaxNameLength) {
      return Invalid("name must be between 1 and 255 characters");
    }
  }
  return StoredValuesFit(request);
}

}  // namespace validator
