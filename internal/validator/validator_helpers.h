#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/constants/metadata_limits.h"
#include "internal/contract/response.h"
#include "internal/validator/validation_failure.h"

namespace validator {

bool isValidEmail(std::string_view text);
bool isValidPhone(std::string_view text);

// One of the business types a client may name: "restaurant", "cafe", "bar",
// "fastfood", "retail" (exact letter case).
bool IsBusinessType(std::string_view text);

// The number of UTF-8 characters in text.
std::size_t characterCount(std::string_view text);

// A text within its varchar(max) column, whose length the database counts in
// characters; an absent text fits. Else "<field> cannot exceed <max>
// characters", an invalid input. The declarative checks read only ok() and
// break their "max" rule with max as its parameter.
Check TextFits(std::string_view field, const std::string& text, std::size_t max);
Check TextFits(std::string_view field, const std::optional<std::string>& text, std::size_t max);

// A list's search, which the database must take as text: "invalid search"
// when it is not UTF-8 or holds a NUL character.
Check SearchText(const std::optional<std::string>& search);

// A number stored in a numeric(10,2) column, as it is stored: rounded to two
// decimals it must lie strictly between -100000000 and 100000000, or the
// database refuses it. The failures: "<field> must be less than 100000000",
// "<field> must be greater than -100000000".
Check FitsNumeric10_2(std::string_view field, const std::optional<double>& value);

// A metadata object whose JSON text is longer than constants::kMaxMetadataBytes:
// "<field> must be at most 16384 bytes of JSON".
Check MetadataSize(std::string_view field, const std::optional<contract::Json>& metadata);

// A failure of the declarative field checks becomes one sentence per broken
// rule, joined with "; "; a failure without violations is returned unchanged.
ValidationFailure formatValidationError(const ValidationFailure& failure);

// The failure of the declarative field checks of one record, with the
// checker's own text: one line per broken rule, naming the record, the field
// and the rule ("Key: 'Record.field' Error:Field validation for 'field'
// failed on the 'min' tag").
ValidationFailure FieldRulesFailure(std::string_view record, std::vector<FieldViolation> violations,
                                    std::string code);

}  // namespace validator
