#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/http/http_types.h"
#include "internal/util/uuid.h"

namespace util {

// A query parameter's value when it is present and not empty.
std::optional<std::string> NonEmptyQuery(const http::Request& request, std::string_view name);

// A query parameter read as a UUID when it is present and one; any other
// text counts as absent.
std::optional<Uuid> UuidQuery(const http::Request& request, std::string_view name);

// A query parameter read as a boolean when it is one of 1, t, T, TRUE, true,
// True, 0, f, F, FALSE, false, False; any other text counts as absent.
std::optional<bool> BoolQuery(const http::Request& request, std::string_view name);

// A query parameter read as a finite decimal number ("12", "-0.5", "1e3");
// any other text counts as absent.
std::optional<double> DecimalQuery(const http::Request& request, std::string_view name);

}  // namespace util
