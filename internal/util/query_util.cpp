#include "internal/util/query_util.h"

#include <algorithm>
#include <array>

namespace util {

std::optional<std::string> NonEmptyQuery(const http::Request& request, std::string_view name) {
  std::optional<std::string> value = request.Query(name);
  if (value.has_value() && value->empty()) return std::nullopt;
  return value;
}

std::optional<bool> BoolQuery(const http::Request& request, std::string_view name) {
  static constexpr std::array<std::string_view, 6> kTrue = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> kFalse = {"0",     "f",     "F",
                                                             "FALSE", "false", "False"};
  const std::optional<std::string> value = request.Query(name);
  if (!value.has_value()) return std::nullopt;
  if (std::ranges::find(kTrue, *value) != kTrue.end()) return true;
  if (std::ranges::find(kFalse, *value) != kFalse.end()) return false;
  return std::nullopt;
}

}  // namespace util
