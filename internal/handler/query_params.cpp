/*
 * Reads typed values out of query parameters. The lenient readers turn unreadable text into
 * nullopt or a default, so a caller cannot tell it from an absent parameter; StrictIntQuery
 * reports it as an error instead. Integers go through ParseInt in both styles, so they accept the
 * same texts. Whether a parsed value is acceptable is left to the caller.
 */
#include "internal/handler/query_params.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace handler {
namespace {

// A decimal 64-bit integer with one optional sign and nothing else around it.
// Values beyond int saturate, so the validators still see them as too large
// or too small instead of the defaults.
std::optional<int> ParseInt(const std::string& text) {
  const char* begin = text.data();
  const char* const end = text.data() + text.size();
  // std::from_chars accepts a minus sign but no plus sign, so a plus is skipped by hand.
  if (begin != end && *begin == '+') {
    ++begin;
    // Without this check "+-5" would be read as -5.
    if (begin != end && *begin == '-') return std::nullopt;
  }
  if (begin == end) return std::nullopt;
  std::int64_t value = 0;
  const auto [stop, ec] = std::from_chars(begin, end, value);
  // The whole text must be used up: "12abc" stops at the "a" and is rejected. A number outside 64
  // bits is also unreadable here, not saturated.
  if (ec != std::errc() || stop != end) return std::nullopt;
  // 3000000000 becomes 2147483647 and -3000000000 becomes -2147483648; a plain cast would wrap to
  // an unrelated number.
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

std::optional<std::string> NonEmptyQuery(const http::Request& request, std::string_view name) {
  std::optional<std::string> value = request.Query(name);
  if (value.has_value() && value->empty()) return std::nullopt;
  return value;
}

std::optional<util::Uuid> UuidQuery(const http::Request& request, std::string_view name) {
  const std::optional<std::string> text = NonEmptyQuery(request, name);
  if (!text.has_value()) return std::nullopt;
  return util::Uuid::Parse(*text);
}

std::optional<bool> BoolQuery(const http::Request& request, std::string_view name) {
  static constexpr std::array<std::string_view, 6> kTrue = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> kFalse = {"0",     "f",     "F",
                                                             "FALSE", "false", "False"};
  const std::optional<std::string> value = request.Query(name);
  if (!value.has_value()) return std::nullopt;
  // The match is exact and case-sensitive: "tRUE", "yes" and the empty text fit neither list and
  // give nullopt.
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
    if (begin != end && *begin == '-') return std::nullopt;
  }
  double number = 0;
  const auto [stop, ec] = std::from_chars(begin, end, number);
  // The finite check is needed because from_chars also parses "inf" and "nan". "1e999" fails
  // earlier, as out of range.
  if (ec != std::errc() || stop != end || !std::isfinite(number)) return std::nullopt;
  return number;
}

util::PageQuery ReadPageQuery(const http::Request& request) {
  util::PageQuery query;
  // The query starts with its default page, which value_or keeps when the text does not parse.
  if (const auto page = request.Query("page")) query.page = ParseInt(*page).value_or(query.page);
  if (const auto limit = request.Query("limit")) {
    query.limit = ParseInt(*limit).value_or(query.limit);
  }
  return query;
}

util::Result<int> StrictIntQuery(const http::Request& request, std::string_view name,
                                 int fallback) {
  const std::optional<std::string> text = request.Query(name);
  // Only a missing parameter takes the fallback; "page=" is present with empty text, which
  // ParseInt rejects, so it is an error.
  if (!text.has_value()) return fallback;
  const std::optional<int> value = ParseInt(*text);
  if (!value.has_value()) return util::Error("not an integer: \"" + *text + "\"");
  return *value;
}

}  // namespace handler
