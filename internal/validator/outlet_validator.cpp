/*
 * Refuses outlet list and update requests whose values are out of range or badly formed. Each
 * check tests one rule after another and returns at the first that fails, so the order of the
 * tests decides which message comes back. Optional fields are tested only when given.
 */
#include "internal/validator/outlet_validator.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "internal/util/paging.h"
#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

// Lengths here count characters, as the columns do.
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxAddressLength = 500;

// E.164: a plus sign followed by 7 to 15 digits.
bool IsE164(std::string_view text) {
  // The size test comes first because front() on an empty view is undefined. 8 and 16 include the
  // plus sign, so "+1234567" has the shortest length accepted.
  if (text.size() < 8 || text.size() > 16 || text.front() != '+') return false;
  return std::all_of(text.begin() + 1, text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool LengthWithin(const std::string& text, std::size_t max_length) {
  const std::size_t length = characterCount(text);
  return length >= 1 && length <= max_length;
}

}  // namespace

Check OutletValidatorImpl::ValidateListOutletsRequest(
    const contract::ListOutletsRequest& request) const {
  if (request.page < 1) return Invalid("page must be greater than 0");
  if (request.limit < 1) return Invalid("limit must be greater than 0");
  // The 100 in the message is fixed text and must be kept in step with util::kMaxLimit.
  if (request.limit > util::kMaxLimit) return Invalid("limit cannot exceed 100");
  if (request.business_type.has_value() && !IsBusinessType(*request.business_type)) {
    return Invalid("invalid business type");
  }
  return SearchText(request.search);
}

Check OutletValidatorImpl::ValidateUpdateOutletRequest(
    const contract::UpdateOutletRequest& request) const {
  if (request.name.has_value() && !LengthWithin(*request.name, kMaxNameLength)) {
    return Invalid("name must be between 1 and 255 characters");
  }
  if (request.address.has_value() && !LengthWithin(*request.address, kMaxAddressLength)) {
    return Invalid("address must be between 1 and 500 characters");
  }
  if (request.phone_number.has_value() && !IsE164(*request.phone_number)) {
    return Invalid("invalid phone number format");
  }
  // The rate is a fraction with both ends allowed: 0.1 and 1 pass, 10 is refused.
  if (request.tax_rate.has_value() && (*request.tax_rate < 0 || *request.tax_rate > 1)) {
    return Invalid("tax rate must be between 0 and 1");
  }
  return Passed();
}

}  // namespace validator
