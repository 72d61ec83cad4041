/*
 * Checks customer requests and tidies their text in place. Rule violations are first gathered in a
 * list and reported together under one code; after that each field is trimmed and measured in
 * turn, and the first failure returns with that field's own code. Create and update share the
 * contact checks through a template. A refused request may already be partly changed, so callers
 * should use its fields only after a pass.
 */
#include "internal/validator/customer_validator.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "internal/util/paging.h"
#include "internal/util/string_util.h"
#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

constexpr const char* kFieldRulesCode = "VALIDATION_ERROR";
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxEmailLength = 255;
constexpr std::size_t kMaxPhoneLength = 20;
constexpr std::size_t kMaxAddressLength = 500;
constexpr std::size_t kMaxSearchLength = 100;

Check Refused(std::string message, const char* code) {
  return ValidationFailure{std::move(message), code, {}};
}

// Turns the gathered violations into a single failure, or passes when there are none, so callers
// can add to the list freely and ask once at the end.
Check FieldRules(std::string_view record, std::vector<FieldViolation> violations) {
  if (violations.empty()) return Passed();
  return FieldRulesFailure(record, std::move(violations), kFieldRulesCode);
}

void CheckEmailRule(const std::optional<std::string>& email,
                    std::vector<FieldViolation>& violations) {
  // The address is tested as sent, since this runs before NormalisedEmail trims and lower-cases
  // it.
  if (email.has_value() && !isValidEmail(*email)) violations.push_back({"email", "email", ""});
}

// A non-empty text is trimmed in place; refused when nothing or too much is left.
Check Trimmed(std::string& text, const std::string& field, std::size_t max_length,
              const char* code) {
  // Empty text passes untouched while blank text is refused: a phone of "" stays "", but one of
  // three spaces fails.
  if (text.empty()) return Passed();
  text = std::string(util::TrimSpace(text));
  if (text.empty()) return Refused(field + " cannot be empty or whitespace only", code);
  if (text.size() > max_length) {
    return Refused(field + " cannot exceed " + std::to_string(max_length) + " characters", code);
  }
  return Passed();
}

Check Trimmed(std::optional<std::string>& text, const std::string& field, std::size_t max_length,
              const char* code) {
  if (!text.has_value()) return Passed();
  // Passes the contained string by reference, so the trimmed text lands in the request itself.
  return Trimmed(*text, field, max_length, code);
}

Check NormalisedEmail(std::optional<std::string>& email) {
  if (email.has_value()) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, and a plain char may be negative for bytes above 127.
    std::transform(email->begin(), email->end(), email->begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  }
  return Trimmed(email, "email", kMaxEmailLength, "INVALID_EMAIL");
}

// The contact details create and update share, in the order they are checked.
template <typename Request>
Check NormalisedContact(Request& request) {
  // A Check tests false when it holds a failure. Stopping here leaves phone and address as sent,
  // whereas a phone that fails below does so after the e-mail has been rewritten.
  if (Check email = NormalisedEmail(request.email); !email) return email;
  if (Check phone = Trimmed(request.phone, "phone", kMaxPhoneLength, "INVALID_PHONE"); !phone) {
    return phone;
  }
  return Trimmed(request.address, "address", kMaxAddressLength, "INVALID_ADDRESS");
}

// Compares whole strings with regard to case, so "ASC" does not match "asc".
bool IsOneOf(const std::string& text, std::initializer_list<std::string_view> allowed) {
  return std::find(allowed.begin(), allowed.end(), text) != allowed.end();
}

}  // namespace

Check CustomerValidatorImpl::ValidateCreateCustomerRequest(
    contract::CreateCustomerRequest& request) const {
  std::vector<FieldViolation> violations;
  // Catches only a name with no characters; one made of spaces gets past this rule and is refused
  // by Trimmed below with INVALID_NAME.
  if (request.name.empty()) violations.push_back({"name", "required", ""});
  CheckEmailRule(request.email, violations);
  if (Check rules = FieldRules("CreateCustomerRequest", std::move(violations)); !rules) {
    return rules;
  }
  if (Check name = Trimmed(request.name, "name", kMaxNameLength, "INVALID_NAME"); !name) {
    return name;
  }
  return NormalisedContact(request);
}

Check CustomerValidatorImpl::ValidateListCustomersRequest(
    contract::ListCustomersRequest& request) const {
  std::vector<FieldViolation> violations;
  // The rules do not stop at the first violation: page 0 with limit 0 puts two entries in the
  // list.
  if (request.page < 1) violations.push_back({"page", "min", "1"});
  if (request.limit < 1) violations.push_back({"limit", "min", "1"});
  if (request.limit > util::kMaxLimit) {
    violations.push_back({"limit", "max", std::to_string(util::kMaxLimit)});
  }
  // An empty sort_by or sort_order means that none was chosen and passes unchanged.
  if (!request.sort_by.empty() &&
      !IsOneOf(request.sort_by, {"name", "email", "created_at", "updated_at"})) {
    violations.push_back({"sort_by", "oneof", "name email created_at updated_at"});
  }
  if (!request.sort_order.empty() && !IsOneOf(request.sort_order, {"asc", "desc"})) {
    violations.push_back({"sort_order", "oneof", "asc desc"});
  }
  if (Check rules = FieldRules("ListCustomersRequest", std::move(violations)); !rules) {
    return rules;
  }
  // The database takes only UTF-8 text without NUL characters.
  if (Check text = SearchText(request.search); !text) return text;
  // Trimming comes before measuring, so 98 characters with 3 spaces on either side, 104 bytes in
  // all, still pass.
  request.search = std::string(util::TrimSpace(request.search));
  if (request.search.size() > kMaxSearchLength) {
    return Refused("search term cannot exceed 100 characters", "INVALID_SEARCH");
  }
  return Passed();
}

Check CustomerValidatorImpl::ValidateSetDefaultCustomerRequest(
    const contract::SetDefaultCustomerRequest& request) const {
  // The all-zero id stands for an absent one, hence the "required" rule.
  if (request.customer_id.IsNil()) {
    return FieldRules("SetDefaultCustomerRequest", {{"customer_id", "required", ""}});
  }
  return Passed();
}

Check CustomerValidatorImpl::ValidateUpdateCustomerRequest(
    contract::UpdateCustomerRequest& request) const {
  std::vector<FieldViolation> violations;
  CheckEmailRule(request.email, violations);
  if (Check rules = FieldRules("UpdateCustomerRequest", std::move(violations)); !rules) {
    return rules;
  }
  // A request with no fields at all reaches this test, because the e-mail rule above passes an
  // absent address.
  if (!request.name && !request.email && !request.phone && !request.address && !request.is_active) {
    return Refused("at least one field must be provided for update", "MISSING_FIELDS");
  }
  if (Check name = Trimmed(request.name, "name", kMaxNameLength, "INVALID_NAME"); !name) {
    return name;
  }
  return NormalisedContact(request);
}

}  // namespace validator
