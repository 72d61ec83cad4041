#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace util {

// The token of an "Authorization: Bearer <token>" header: exactly two parts
// split at single spaces, the first exactly "Bearer". Anything else, and an
// empty token, is no token.
std::optional<std::string> ExtractBearerToken(std::string_view authorization);

}  // namespace util
