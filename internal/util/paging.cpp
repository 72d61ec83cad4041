#include "internal/util/paging.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace util {
namespace {

// Decimal integer with an optional sign and nothing else around it.
std::optional<int> ParseInt(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const char* begin = text.data();
  if (*begin == '+') ++begin;
  int value = 0;
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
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

int TotalPages(std::int64_t total, int limit) {
  if (limit <= 0 || total <= 0) return 0;
  return static_cast<int>((total + limit - 1) / limit);
}

int TotalPagesAtLeastOne(std::int64_t total, int limit) {
  return std::max(1, TotalPages(total, limit));
}

}  // namespace util
