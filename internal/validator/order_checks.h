#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "internal/validator/validator_helpers.h"

// Shared by the order validator's files (orders, payments, changes, refunds).
namespace validator::order_checks {

// A service check of the order answers: "validation error: ..." with code "internal_error".
inline Check Refused(const std::string& message) {
  return ValidationFailure{"validation error: " + message, "internal_error", {}};
}

// The field rule "max" when a text is longer than its column.
inline void MaxLength(std::vector<FieldViolation>& violations, const std::string& field,
                      const std::optional<std::string>& text, std::size_t length) {
  if (!TextFits(field, text, length).ok()) {
    violations.push_back({field, "max", std::to_string(length)});
  }
}

}  // namespace validator::order_checks
