/*
 * Cuts the token out of an Authorization value by an exact, case-sensitive prefix match.
 */
#include "internal/util/bearer_token.h"

namespace util {

std::optional<std::string> ExtractBearerToken(std::string_view authorization) {
  constexpr std::string_view kScheme = "Bearer ";
  if (!authorization.starts_with(kScheme)) return std::nullopt;
  const std::string_view token = authorization.substr(kScheme.size());
  // A further space means a third part: "Bearer a b" gives nullopt.
  if (token.empty() || token.find(' ') != std::string_view::npos) return std::nullopt;
  return std::string(token);
}

}  // namespace util
