/*
 * Reads single query parameters into typed optionals. Text that cannot be read gives nullopt just
 * like a missing parameter, so callers cannot tell the two apart. UuidQuery filters empty text
 * through NonEmptyQuery first, while BoolQuery and DecimalQuery let it fail their own matching.
 */
#include "internal/util/query_util.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace util {

std::optional<std::string> NonEmptyQuery(const http::Request& request, std::string_view name) {
  std::optional<std::string> value = request.Query(name);
  if (value.has_value() && value->empty()) return std::nullopt;
  return value;
}

std::optional<Uuid> UuidQuery(const http::Request& request, std::string_view name) {
  const std::optional<std::string> text = NonEmptyQuery(request, name);
  if (!text.has_value()) return std::nullopt;
  return Uuid::Parse(*text);
}

std::optional<bool> BoolQuery(const http::Request& request, std::string_view name) {
  static constexpr std::array<std::string_view, 6> kTrue = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> kFalse = {"0",     "f",     "F",
                                                             "FALSE", "false", "False"};
  const std::optional<std::string> value = request.Query(name);
  if (!value.has_value()) return std::nullopt;
  // The match is exact, case included: "tRUE" and "yes" are in neither list and end as nullopt.
  if (std::ranges::find(kTrue, *value) != kTrue.end()) return true;
  if (std::ranges::find(kFalse, *value) != kFalse.end()) return false;
  return std::nullopt;
}

std::optional<double> DecimalQuery(const http::Request& request, std::string_view name) {
  const std::optional<std::string> value = request.Query(name);
  if (!value.has_value()) return std::nullopt;
  const char* begin = value->data();
  const char* const end = begin + value->size();
  if (begin != end && *begin == '+') {  // from_chars takes no plus sign
    ++begin;
    // Without this check "+-5" would pass as -5 once the plus is skipped.
    if (begin != end && *begin == '-') return std::nullopt;
  }
  double number = 0;
  const auto [stop, ec] = std::from_chars(begin, end, number);
  // from_chars accepts "inf" and "nan", hence the isfinite test; stop != end refuses a partial
  // read such as "12px".
  if (ec != std::errc() || stop != end || !std::isfinite(number)) return std::nullopt;
  return number;
}

}  // namespace util
