#pragma once

#include <cstdint>
#include <string_view>

#include "internal/util/result.h"

namespace util {

inline constexpr int kDefaultPage = 1;
inline constexpr int kDefaultLimit = 10;
inline constexpr int kMaxLimit = 100;

// The page and limit of a list query.
struct PageQuery {
  int page = kDefaultPage;
  int limit = kDefaultLimit;

  std::int64_t Offset() const { return static_cast<std::int64_t>(limit) * (page - 1); }
};

// The query with a page below 1 read as 1, a limit below 1 as kDefaultLimit
// and one above kMaxLimit as kMaxLimit.
PageQuery SettlePageQuery(PageQuery query);

// Total pages rounded up; 0 for an empty result.
int TotalPages(std::int64_t total, int limit);
// Total pages rounded up, and at least 1.
int TotalPagesAtLeastOne(std::int64_t total, int limit);

}  // namespace util
