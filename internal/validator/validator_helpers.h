#pragma once

#include <cstddef>
#include <string_view>

#include "internal/util/result.h"

namespace validator {

bool isValidEmail(std::string_view text);
bool isValidPhone(std::string_view text);

// One of the business types a client may name: "restaurant", "cafe", "bar",
// "fastfood", "retail" (exact letter case).
bool IsBusinessType(std::string_view text);

// The number of UTF-8 characters in text.
std::size_t characterCount(std::string_view text);

// A list of field-rule violations becomes one sentence per violation joined
// with "; "; any other error is returned unchanged.
util::Error formatValidationError(const util::Error& error);

// An error carrying field-rule violations, for the declarative request checks.
util::Error ValidationError(std::vector<util::FieldViolation> violations);

}  // namespace validator
