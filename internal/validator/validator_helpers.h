#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "internal/validator/validation_failure.h"

namespace validator {

bool isValidEmail(std::string_view text);
bool isValidPhone(std::string_view text);

// One of the business types a client may name: "restaurant", "cafe", "bar",
// "fastfood", "retail" (exact letter case).
bool IsBusinessType(std::string_view text);

// The number of UTF-8 characters in text.
std::size_t characterCount(std::string_view text);

// A failure of the declarative field checks becomes one sentence per broken
// rule, joined with "; "; a failure without violations is returned unchanged.
ValidationFailure formatValidationError(const ValidationFailure& failure);

// The failure of the declarative field checks, with the checker's own text:
// one line per broken rule, naming the field and the rule.
ValidationFailure FieldRulesFailure(std::vector<FieldViolation> violations, std::string code);

}  // namespace validator
