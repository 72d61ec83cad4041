/*
 * Checks category requests field by field and answers with the first rule that fails. Create and
 * update share the checks for description and business type, which pass when the field is absent.
 * The requests are const, so trimming serves only to find blank text and a name that passes keeps
 * its outer spaces.
 */
#include "internal/validator/category_validator.h"

#include "internal/util/paging.h"
#include "internal/util/string_util.h"
#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

// Lengths here count bytes.
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxDescriptionBytes = 1000;

Check CheckDescription(const std::optional<std::string>& description) {
  if (description.has_value() && description->size() > kMaxDescriptionBytes) {
    return Invalid("description cannot exceed 1000 characters");
  }
  return Passed();
}

// A blank business type counts as none given.
Check CheckBusinessType(const std::optional<std::string>& business_type) {
  // Trimming decides only whether the text is blank; IsBusinessType gets it as sent, outer spaces
  // included.
  if (business_type.has_value() && !util::TrimSpace(*business_type).empty() &&
      !IsBusinessType(*business_type)) {
    return Invalid("invalid business_type");
  }
  return Passed();
}

}  // namespace

Check CategoryValidatorImpl::ValidateCreateCategoryRequest(
    const contract::CreateCategoryRequest& request) const {
  if (util::TrimSpace(request.name).empty()) return Missing("name is required");
  // The length is that of the untrimmed name: 250 letters with 6 spaces around them make 256 bytes
  // and are refused.
  if (request.name.size() > kMaxNameBytes) {
    return Invalid("name must be between 1 and 255 characters");
  }
  // Both checks have run by the time FirstFailure sees the list, so its order decides which
  // message is given when both fail.
  return FirstFailure(
      {CheckDescription(request.description), CheckBusinessType(request.business_type)});
}

Check CategoryValidatorImpl::ValidateUpdateCategoryRequest(
    const contract::UpdateCategoryRequest& request) const {
  // A field sent as empty text still counts as given here; an empty name is refused further down.
  if (!request.name && !request.description && !request.business_type && !request.metadata) {
    return Missing("at least one field must be provided for update");
  }
  if (request.name.has_value()) {
    if (util::TrimSpace(*request.name).empty()) return Invalid("name cannot be empty");
    if (request.name->size() > kMaxNameBytes) {
      return Invalid("name must be between 1 and 255 characters");
    }
  }
  return FirstFailure(
      {CheckDescription(request.description), CheckBusinessType(request.business_type)});
}

Check CategoryValidatorImpl::ValidateListCategoriesRequest(
    const contract::ListCategoriesRequest& request) const {
  if (request.page < 1) return Invalid("page must be at least 1");
  if (request.limit < 1 || request.limit > util::kMaxLimit) {
    return Invalid("limit must be between 1 and 100");
  }
  // Unlike in create and update, a blank business type is not skipped here but goes to
  // IsBusinessType like other text.
  if (request.business_type.has_value() && !IsBusinessType(*request.business_type)) {
    return Invalid("invalid business_type");
  }
  return SearchText(request.search);
}

}  // namespace validator
