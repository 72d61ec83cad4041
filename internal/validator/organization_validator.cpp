/*
 * Checks the requests that create, update and list organizations, and answers with a single
 * failure. Small helpers each judge one field and return either Passed or a failure built by
 * Missing or Invalid. Create and update line these results up for FirstFailure, so the order of
 * the list decides which failure the client sees. Create tells required fields from optional ones,
 * while update lets an absent field pass and mostly refuses a blank one. Listing checks the paging
 * first, then the plan filter and the search text.
 */
#include "internal/validator/organization_validator.h"

#include <string>

#include "internal/entities/organization.h"
#include "internal/util/paging.h"
#include "internal/util/string_util.h"
#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

// Lengths here count bytes.
constexpr std::size_t kMaxNameLength = 255;
// Applied to the password as sent, surrounding spaces included.
constexpr std::size_t kMinPasswordLength = 6;
constexpr std::size_t kCurrencyLength = 3;
// The lengths of the columns the other texts go into.
constexpr std::size_t kMaxEmailLength = 255;
constexpr std::size_t kMaxPhoneLength = 20;
constexpr std::size_t kMaxTimezoneLength = 50;

// Whitespace alone counts as blank. Only this test trims: the callers measure the text as sent, so
// a name of 250 letters and 10 spaces counts as 260 and is too long.
bool IsBlank(const std::string& text) { return util::TrimSpace(text).empty(); }

// An exact comparison without trimming or case folding.
bool IsPlanType(const std::string& text) {
  return text == entities::kPlanBasic || text == entities::kPlanPremium ||
         text == entities::kPlanEnterprise;
}

Check RequiredName(const std::string& field, const std::string& value) {
  // Blank comes first, which settles the lower end of the range in the message below; only the
  // upper end is left to test.
  if (IsBlank(value)) return Missing(field + " is required");
  if (value.size() > kMaxNameLength) {
    return Invalid(field + " must be between 1 and 255 characters");
  }
  return Passed();
}

// A blank email counts as not given and passes; the format is tested only when there is something
// in it.
Check OptionalEmail(const std::string& field, const std::optional<std::string>& value) {
  if (value.has_value() && !IsBlank(*value) && !isValidEmail(*value)) {
    return Invalid(field + " format is invalid");
  }
  return Passed();
}

// Shared by create and update, so an update accepts a blank phone number where NewEmail refuses a
// blank email.
Check OptionalPhone(const std::string& field, const std::optional<std::string>& value) {
  if (value.has_value() && !IsBlank(*value) && !isValidPhone(*value)) {
    return Invalid(field + " format is invalid");
  }
  return Passed();
}

Check RequiredPlanType(const std::string& value) {
  // Tested apart from the plan list so that a blank plan is reported as missing, not as invalid.
  if (IsBlank(value)) return Missing("plan_type is required");
  if (!IsPlanType(value)) return Invalid("invalid plan_type");
  return Passed();
}

Check RequiredEmail(const std::string& field, const std::string& value) {
  if (IsBlank(value)) return Missing(field + " is required");
  if (!isValidEmail(value)) return Invalid(field + " format is invalid");
  return Passed();
}

Check AdminPassword(const std::string& value) {
  // Six spaces are long enough but still count as missing.
  if (IsBlank(value)) return Missing("admin_password is required");
  if (value.size() < kMinPasswordLength) {
    return Invalid("admin_password must be at least 6 characters");
  }
  return Passed();
}

// Judges the length alone, so "usd" and "USD" both pass.
Check OutletCurrency(const std::string& value) {
  if (IsBlank(value)) return Missing("outlet_currency is required");
  if (value.size() != kCurrencyLength) {
    return Invalid("outlet_currency must be exactly 3 characters");
  }
  return Passed();
}

// An absent name passes. A blank one is Invalid here, not Missing as on create, since leaving the
// field out is allowed.
Check NewName(const std::optional<std::string>& value) {
  if (!value.has_value()) return Passed();
  if (IsBlank(*value)) return Invalid("name cannot be empty");
  if (value->size() > kMaxNameLength) return Invalid("name must be between 1 and 255 characters");
  return Passed();
}

// Blank is ruled out before the format so that it gets its own message.
Check NewEmail(const std::optional<std::string>& value) {
  if (!value.has_value()) return Passed();
  if (IsBlank(*value)) return Invalid("email cannot be empty");
  if (!isValidEmail(*value)) return Invalid("email format is invalid");
  return Passed();
}

Check NewPlanType(const std::optional<std::string>& value) {
  if (!value.has_value()) return Passed();
  if (IsBlank(*value)) return Invalid("plan_type cannot be empty");
  if (!IsPlanType(*value)) return Invalid("invalid plan_type");
  return Passed();
}

}  // namespace

Check OrganizationValidatorImpl::ValidateCreateOrganizationRequest(
    const contract::CreateOrganizationRequest& request) const {
  // The elements of the braced list are all evaluated before FirstFailure is called, so each
  // helper must cope with values another one has refused. Position is priority: a blank
  // organization_name together with a short password is answered for the name.
  return FirstFailure({
      RequiredName("organization_name", request.organization_name),
      OptionalEmail("organization_email", request.organization_email),
      OptionalPhone("organization_phone_number", request.organization_phone_number),
      RequiredPlanType(request.plan_type),
      RequiredName("admin_name", request.admin_name),
      RequiredEmail("admin_email", request.admin_email),
      AdminPassword(request.admin_password),
      RequiredName("outlet_name", request.outlet_name),
      OutletCurrency(request.outlet_currency),
      // The columns, after every other rule so that a request refused before
      // still answers as it did. A blank phone number passes its format
      // check and is stored as sent.
      TextFits("organization_email", request.organization_email, kMaxEmailLength),
      TextFits("organization_phone_number", request.organization_phone_number, kMaxPhoneLength),
      TextFits("admin_email", request.admin_email, kMaxEmailLength),
      TextFits("outlet_timezone", request.outlet_timezone, kMaxTimezoneLength),
  });
}

Check OrganizationValidatorImpl::ValidateUpdateOrganizationRequest(
    const contract::UpdateOrganizationRequest& request) const {
  // Looks at presence, not content: a phone_number sent empty is enough to count as an update.
  if (!request.name && !request.email && !request.phone_number && !request.plan_type) {
    return Missing("at least one field must be provided for update");
  }
  // The column lengths stay last, as on create, so a malformed and overlong email is answered for
  // its format.
  return FirstFailure({
      NewName(request.name),
      NewEmail(request.email),
      OptionalPhone("phone_number", request.phone_number),
      NewPlanType(request.plan_type),
      TextFits("email", request.email, kMaxEmailLength),
      TextFits("phone_number", request.phone_number, kMaxPhoneLength),
  });
}

Check OrganizationValidatorImpl::ValidateListOrganizationsRequest(
    const contract::ListOrganizationsRequest& request) const {
  if (request.page < 1) return Invalid("page must be at least 1");
  // Both ends are allowed. The message spells out the upper one, so it has to change together with
  // util::kMaxLimit.
  if (request.limit < 1 || request.limit > util::kMaxLimit) {
    return Invalid("limit must be between 1 and 100");
  }
  // There is no exemption for blank text: a plan filter that is sent must match a plan.
  if (request.plan_type.has_value() && !IsPlanType(*request.plan_type)) {
    return Invalid("invalid plan_type");
  }
  return SearchText(request.search);
}

}  // namespace validator
