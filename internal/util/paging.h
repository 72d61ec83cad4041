#pragma once

#include <cstdint>
#include <string_view>

#include "internal/http/http_types.h"
#include "internal/util/result.h"

namespace util {

inline constexpr int kDefaultPage = 1;
inline constexpr int kDefaultLimit = 10;
inline constexpr int kMaxLimit = 100;

// The page and limit query parameters, each taken only when it parses as an
// integer; the validators decide whether the values are acceptable.
struct PageQuery {
  int page = kDefaultPage;
  int limit = kDefaultLimit;

  std::int64_t Offset() const { return static_cast<std::int64_t>(limit) * (page - 1); }
};

PageQuery ReadPageQuery(const http::Request& request);

// The query with a page below 1 read as 1, a limit below 1 as kDefaultLimit
// and one above kMaxLimit as kMaxLimit.
PageQuery SettlePageQuery(PageQuery query);

// A page or limit query parameter of the lists that refuse what they cannot
// read instead of defaulting it: fallback when absent, an error when present
// but not an integer (the empty text included). Values beyond int saturate,
// as in ReadPageQuery.
Result<int> StrictIntQuery(const http::Request& request, std::string_view name, int fallback);

// Total pages rounded up; 0 for an empty result.
int TotalPages(std::int64_t total, int limit);
// Total pages rounded up, and at least 1.
int TotalPagesAtLeastOne(std::int64_t total, int limit);

}  // namespace util
