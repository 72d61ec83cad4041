#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/constants/error_codes.h"

namespace validator {

// One broken field rule of a declarative request check.
struct FieldViolation {
  std::string field;  // the field's declared (JSON) name
  std::string tag;    // the rule: "required", "min", "max", "email", "oneof", ...
  std::string param;  // the rule's parameter, empty when it has none
};

// A refused request: the message reaches the client as the cause and the code
// picks the status ("303" for a missing input, "310" for an invalid one). A
// failure of the declarative field checks also lists the broken rules.
struct ValidationFailure {
  std::string message;
  std::string code;
  std::vector<FieldViolation> violations;
};

// The outcome of a request check. Like util::Result, it is true when the
// request passed; a failed check holds its ValidationFailure.
class [[nodiscard]] Check {
 public:
  Check() = default;                                                  // passed
  Check(ValidationFailure failure) : failure_(std::move(failure)) {}  // NOLINT: implicit on purpose

  bool ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return ok(); }

  const ValidationFailure& failure() const { return *failure_; }
  const ValidationFailure* operator->() const { return &*failure_; }

 private:
  std::optional<ValidationFailure> failure_;
};

inline Check Passed() { return {}; }

inline Check Missing(std::string message) {
  return ValidationFailure{std::move(message), std::string(constants::kCodeMissingInput), {}};
}

inline Check Invalid(std::string message) {
  return ValidationFailure{std::move(message), std::string(constants::kCodeInvalidInput), {}};
}

// The first failed check of a list written in the order the checks apply.
inline Check FirstFailure(std::initializer_list<Check> checks) {
  for (const Check& check : checks) {
    if (!check.ok()) return check;
  }
  return Passed();
}

}  // namespace validator
