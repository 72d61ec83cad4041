#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "internal/constants/error_codes.h"

namespace validator {

// A refused request: the message reaches the client as the cause and the code
// picks the status ("303" for a missing input, "310" for an invalid one).
struct ValidationFailure {
  std::string message;
  std::string code;
};

// No value: the request passed every check.
using CheckResult = std::optional<ValidationFailure>;

inline CheckResult Missing(std::string message) {
  return ValidationFailure{std::move(message), std::string(constants::kCodeMissingInput)};
}

inline CheckResult Invalid(std::string message) {
  return ValidationFailure{std::move(message), std::string(constants::kCodeInvalidInput)};
}

// The first failed check of a list written in the order the checks apply.
inline CheckResult FirstFailure(std::initializer_list<CheckResult> checks) {
  for (const CheckResult& check : checks) {
    if (check.has_value()) return check;
  }
  return std::nullopt;
}

}  // namespace validator
