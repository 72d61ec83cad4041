#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/http/http_types.h"
#include "internal/util/paging.h"
#include "internal/util/result.h"
#include "internal/util/uuid.h"

namespace handler {

// A query parameter's value when it is present and not empty.
std::optional<std::string> NonEmptyQuery(const http::Request& request, std::string_view name);

// A query parameter read as a UUID when it is present and one; any other
// text counts as absent.
std::optional<util::Uuid> UuidQuery(const http::Request& request, std::string_view name);

// A query parameter read as a boolean when it is one of 1, t, T, TRUE, true,
// True, 0, f, F, FALSE, false, False; any other text counts as absent.
std::optional<bool> BoolQuery(const http::Request& request, std::string_view name);

// A query parameter read as a finite decimal number ("12", "-0.5", "1e3");
// any other text counts as absent.
std::optional<double> DecimalQuery(const http::Request& request, std::string_view name);

// The page and limit query parameters, each taken only when it parses as an
// integer; the validators decide whether the values are acceptable.
util::PageQuery ReadPageQuery(const http::Request& request);

// A page or limit query parameter of the lists that refuse what they cannot
// read instead of defaulting it: fallback when absent, an error when present
// but not an integer (the empty text included). Values beyond int saturate,
// as in ReadPageQuery.
util::Result<int> StrictIntQuery(const http::Request& request, std::string_view name, int fallback);

}  // namespace handler
