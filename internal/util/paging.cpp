/*
 * Turns paging query parameters into ints and row totals into page counts. ReadPageQuery keeps the
 * default for a field that is absent or unreadable and lets out-of-range numbers through;
 * SettlePageQuery is the separate step that forces them into range. StrictIntQuery shares the same
 * parser but reports unreadable text as an error.
 */
#include "internal/util/paging.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace util {
namespace {

// A decimal 64-bit integer with one optional sign and nothing else around it.
// Values beyond int saturate, so the validators still see them as too large
// or too small instead of the defaults.
std::optional<int> ParseInt(const std::string& text) {
  const char* begin = text.data();
  const char* const end = text.data() + text.size();
  // from_chars takes no plus sign, so it is skipped here; the second check keeps "+-5" from being
  // read as -5.
  if (begin != end && *begin == '+') {
    ++begin;
    if (begin != end && *begin == '-') return std::nullopt;
  }
  if (begin == end) return std::nullopt;
  std::int64_t value = 0;
  const auto [stop, ec] = std::from_chars(begin, end, value);
  // Refuses trailing text such as "12a", and also numbers beyond 64 bits, which do not saturate.
  if (ec != std::errc() || stop != end) return std::nullopt;
  // 3000000000 becomes 2147483647 instead of wrapping around.
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

PageQuery ReadPageQuery(const http::Request& request) {
  PageQuery query;
  if (const auto page = request.Query("page")) query.page = ParseInt(*page).value_or(query.page);
  if (const auto limit = request.Query("limit")) {
    query.limit = ParseInt(*limit).value_or(query.limit);
  }
  return query;
}

PageQuery SettlePageQuery(PageQuery query) {
  if (query.page < 1) query.page = kDefaultPage;
  if (query.limit < 1) query.limit = kDefaultLimit;
  if (query.limit > kMaxLimit) query.limit = kMaxLimit;
  return query;
}

Result<int> StrictIntQuery(const http::Request& request, std::string_view name, int fallback) {
  const std::optional<std::string> text = request.Query(name);
  if (!text.has_value()) return fallback;
  const std::optional<int> value = ParseInt(*text);
  if (!value.has_value()) return Error("not an integer: \"" + *text + "\"");
  return *value;
}

int TotalPages(std::int64_t total, int limit) {
  if (limit <= 0 || total <= 0) return 0;
  // Adding limit - 1 rounds up: 21 rows at 10 a page give 30 / 10 = 3.
  return static_cast<int>((total + limit - 1) / limit);
}

int TotalPagesAtLeastOne(std::int64_t total, int limit) {
  return std::max(1, TotalPages(total, limit));
}

}  // namespace util
