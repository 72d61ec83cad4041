/*
 * Checks single request values by pattern, list, length, numeric range or serialized size, and
 * words the failures. The size and range checks return a passed Check for an absent optional, so a
 * required field has to be enforced elsewhere. Declarative failures take two steps:
 * FieldRulesFailure builds the raw text and keeps the violations, from which formatValidationError
 * can later write readable sentences.
 */
#include "internal/validator/validator_helpers.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "internal/util/decimal.h"
#include "internal/util/money.h"
#include "internal/util/string_util.h"

namespace validator {
namespace {

const RE2& EmailPattern() {
  // A function-local static is compiled on the first call and then reused, with initialization
  // that is safe across threads.
  static const RE2 pattern("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$");
  return pattern;
}

const RE2& PhonePattern() {
  // The first digit cannot be 0 and 1 to 14 more must follow, so "+12" matches while "012", "7"
  // and anything with spaces or dashes do not.
  static const RE2 pattern("^\\+?[1-9]\\d{1,14}$");
  return pattern;
}

// A tag without wording of its own falls through to "<field> is invalid", so a new rule needs a
// branch here to name its parameter.
std::string Sentence(const FieldViolation& violation) {
  const std::string& field = violation.field;
  if (violation.tag == "max") return field + " must be at most " + violation.param;
  if (violation.tag == "min") return field + " must be at least " + violation.param;
  if (violation.tag == "email") return field + " must be a valid email";
  if (violation.tag == "oneof") return field + " must be one of: " + violation.param;
  if (violation.tag == "required") return field + " is required";
  return field + " is invalid";
}

}  // namespace

bool isValidEmail(std::string_view text) {
  return RE2::FullMatch(re2::StringPiece(text.data(), text.size()), EmailPattern());
}

bool isValidPhone(std::string_view text) {
  return RE2::FullMatch(re2::StringPiece(text.data(), text.size()), PhonePattern());
}

bool IsBusinessType(std::string_view text) {
  constexpr std::array<std::string_view, 5> kBusinessTypes = {"restaurant", "cafe", "bar",
                                                              "fastfood", "retail"};
  return std::find(kBusinessTypes.begin(), kBusinessTypes.end(), text) != kBusinessTypes.end();
}

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx; "é" is C3 A9, and only C3 is counted,
    // giving 1.
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;  // not a continuation byte
  }
  return count;
}

Check TextFits(std::string_view field, const std::string& text, std::size_t max) {
  if (characterCount(text) <= max) return Passed();
  return Invalid(std::string(field) + " cannot exceed " + std::to_string(max) + " characters");
}

Check TextFits(std::string_view field, const std::optional<std::string>& text, std::size_t max) {
  if (!text.has_value()) return Passed();
  // Dereferencing yields a std::string, which selects the overload above rather than recursing.
  return TextFits(field, *text, max);
}

Check SearchText(const std::optional<std::string>& search) {
  if (search.has_value() && !util::IsDatabaseText(*search)) return Invalid("invalid search");
  return Passed();
}

Check FitsNumeric10_2(std::string_view field, const std::optional<double>& value) {
  if (!value.has_value()) return Passed();
  // Rounding comes before the comparison because 99999999.996 is below the limit as a double but
  // reaches 100000000.00 once rounded, and must be refused.
  const std::int64_t units = util::DoubleToFixed(*value, util::kMoneyScale);
  if (units >= util::kAmountColumnLimitCents) {
    return Invalid(std::string(field) + " must be less than 100000000");
  }
  if (units <= -util::kAmountColumnLimitCents) {
    return Invalid(std::string(field) + " must be greater than -100000000");
  }
  return Passed();
}

Check MetadataSize(std::string_view field, const std::optional<contract::Json>& metadata) {
  if (!metadata.has_value() || metadata->dump().size() <= constants::kMaxMetadataBytes) {
    return Passed();
  }
  return Invalid(constants::MetadataTooLargeMessage(field));
}

ValidationFailure formatValidationError(const ValidationFailure& failure) {
  if (failure.violations.empty()) return failure;
  // The copy keeps the code and violations; only the message is rebuilt, so formatting a second
  // time gives the same result.
  ValidationFailure formatted = failure;
  formatted.message.clear();
  for (const FieldViolation& violation : failure.violations) {
    if (!formatted.message.empty()) formatted.message += "; ";
    formatted.message += Sentence(violation);
  }
  return formatted;
}

ValidationFailure FieldRulesFailure(std::string_view record, std::vector<FieldViolation> violations,
                                    std::string code) {
  std::string message;
  for (const FieldViolation& violation : violations) {
    if (!message.empty()) message += "\n";
    message += "Key: '" + std::string(record) + "." + violation.field +
               "' Error:Field validation for '" + violation.field + "' failed on the '" +
               violation.tag + "' tag";
  }
  // The violations are moved only here, after the loop has finished reading them.
  return ValidationFailure{std::move(message), std::move(code), std::move(violations)};
}

}  // namespace validator
