#pragma once

#include <string_view>

#include "internal/util/result.h"

namespace validator {

bool isValidEmail(std::string_view text);
bool isValidPhone(std::string_view text);

// A list of field-rule violations becomes one sentence per violation joined
// with "; "; any other error is returned unchanged.
util::Error formatValidationError(const util::Error& error);

// An error carrying field-rule violations, for the declarative request checks.
util::Error ValidationError(std::vector<util::FieldViolation> violations);

}  // namespace validator
