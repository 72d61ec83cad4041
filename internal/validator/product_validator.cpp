/*
 * Checks product create, update and list requests, and answers with the first broken rule.
 * Required ids and names are settled by early returns; the remaining checks are handed to
 * FirstFailure in the order in which they should win. Create and update share their price and text
 * checks through templates over the request type. Create also checks the variants sent with the
 * product, first their number and then the values in each. Listing checks paging, then the price
 * range, then the search text.
 */
#include "internal/validator/product_validator.h"

#include <optional>
#include <string>
#include <vector>

#include "internal/constants/catalogue_limits.h"
#include "internal/util/paging.h"
#include "internal/util/string_util.h"
#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

// The product's name, SKU, description, image URL and printer type are measured with
// std::string::size(), which counts bytes.
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxSkuLength = 100;
constexpr std::size_t kMaxDescriptionLength = 1000;
constexpr std::size_t kMaxImageUrlLength = 500;
constexpr std::size_t kMaxPrinterTypeLength = 50;
constexpr std::size_t kMaxBusinessTypeLength = 50;  // free text, stored as sent
constexpr std::size_t kMaxVariantNameLength = 255;

// True for whitespace alone; the text itself is left untrimmed for the length checks.
bool IsBlank(const std::string& text) { return util::TrimSpace(text).empty(); }

// An absent amount passes, and so does 0.
Check NonNegative(const char* field, const std::optional<double>& value) {
  if (value.has_value() && *value < 0) return Invalid(std::string(field) + " must be non-negative");
  return Passed();
}

// A length equal to the maximum passes. A sku of length 101 gives "sku cannot exceed 100
// characters".
Check AtMost(const char* field, const std::optional<std::string>& value, std::size_t max_length) {
  if (value.has_value() && value->size() > max_length) {
    return Invalid(std::string(field) + " cannot exceed " + std::to_string(max_length) +
                   " characters");
  }
  return Passed();
}

// Tests only the upper end of the range, so callers must have refused a blank name before.
Check NameLength(const std::string& name) {
  if (name.size() > kMaxNameLength) return Invalid("name must be between 1 and 255 characters");
  return Passed();
}

Check VariantCount(const std::vector<contract::CreateProductVariantRequest>& variants) {
  // A product with exactly the limit passes. The message comes from the same constants namespace
  // as the limit.
  if (variants.size() > constants::kMaxVariantsPerProduct) {
    return Invalid(constants::TooManyVariantsMessage());
  }
  return Passed();
}

// The checks create and update share, for the fields given.
template <typename Request>
Check PriceAndTexts(const Request& request) {
  // The helpers take optionals, so a request type with a plain value in one of these fields works
  // too: the value converts and counts as given.
  return FirstFailure({
      NonNegative("price", request.price),
      NonNegative("cost", request.cost),
      AtMost("sku", request.sku, kMaxSkuLength),
      AtMost("description", request.description, kMaxDescriptionLength),
      AtMost("image_url", request.image_url, kMaxImageUrlLength),
      AtMost("printer_type", request.printer_type, kMaxPrinterTypeLength),
  });
}

// The amounts' columns, checked after every other rule so that a request
// refused before still answers as it did.
template <typename Request>
Check PriceAndCostFit(const Request& request) {
  // The sign is not judged here; both callers place PriceAndTexts earlier, so a negative price is
  // answered by NonNegative.
  return FirstFailure(
      {FitsNumeric10_2("price", request.price), FitsNumeric10_2("cost", request.cost)});
}

// The variants created with their product have no checks of their own, so
// their columns are checked here, after the product's rules.
Check VariantsFit(const std::vector<contract::CreateProductVariantRequest>& variants) {
  // Stops at the first variant with a failure. The field names carry no index, so the answer tells
  // the field and not the variant.
  for (const contract::CreateProductVariantRequest& variant : variants) {
    if (Check stored =
            FirstFailure({FitsNumeric10_2("variants.price_modifier", variant.price_modifier),
                          FitsNumeric10_2("variants.cost", variant.cost),
                          TextFits("variants.name", variant.name, kMaxVariantNameLength),
                          MetadataSize("variants.metadata", variant.metadata)});
        !stored) {
      return stored;
    }
  }
  return Passed();
}

}  // namespace

Check ProductValidatorImpl::ValidateCreateProductRequest(
    const contract::CreateProductRequest& request) const {
  // These two return at once, so the list below is built only for a product with a category and a
  // name that is not blank.
  if (request.category_id.IsNil()) return Missing("category_id is required");
  if (IsBlank(request.name)) return Missing("name is required");
  // A failed VariantCount wins over a failed VariantsFit by position, although both have run by
  // the time FirstFailure compares them.
  return FirstFailure({NameLength(request.name), PriceAndTexts(request),
                       VariantCount(request.variants), PriceAndCostFit(request),
                       VariantsFit(request.variants),
                       TextFits("business_type", request.business_type, kMaxBusinessTypeLength),
                       MetadataSize("metadata", request.metadata)});
}

Check ProductValidatorImpl::ValidateUpdateProductRequest(
    const contract::UpdateProductRequest& request) const {
  // reorder_level alone does not count: an update never changes it.
  if (!request.category_id && !request.sku && !request.name && !request.description &&
      !request.price && !request.cost && !request.business_type && !request.image_url &&
      !request.printer_type && !request.metadata && !request.is_active) {
    return Missing("at least one field must be provided for update");
  }
  if (request.name.has_value()) {
    // A name that is sent may not be blank, whereas one left out passes. This must stay ahead of
    // NameLength, which lets an empty name through.
    if (IsBlank(*request.name)) return Invalid("name cannot be empty");
    if (Check length = NameLength(*request.name); !length) return length;
  }
  // The business type is not stored by an update, so it is not checked.
  return FirstFailure({PriceAndTexts(request), PriceAndCostFit(request),
                       MetadataSize("metadata", request.metadata)});
}

Check ProductValidatorImpl::ValidateListProductsRequest(
    const contract::ListProductsRequest& request) const {
  if (request.page < 1) return Invalid("page must be at least 1");
  // The message repeats the upper bound as text, so it follows util::kMaxLimit by hand.
  if (request.limit < 1 || request.limit > util::kMaxLimit) {
    return Invalid("limit must be between 1 and 100");
  }
  // Signs come before the comparison: a min_price of 5 with a max_price of -1 is answered as a
  // negative max_price, not as a reversed range.
  if (Check prices = FirstFailure({NonNegative("min_price", request.min_price),
                                   NonNegative("max_price", request.max_price)});
      !prices) {
    return prices;
  }
  // Needs both ends; with one left out the range is open. Equal ends pass, so 5 to 5 asks for a
  // single price.
  if (request.min_price && request.max_price && *request.min_price > *request.max_price) {
    return Invalid("min_price cannot be greater than max_price");
  }
  return SearchText(request.search);
}

}  // namespace validator
