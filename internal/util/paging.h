#pragma once

#include <cstdint>

#include "internal/http/http_types.h"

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

// Total pages rounded up; 0 for an empty result.
int TotalPages(std::int64_t total, int limit);
// Total pages rounded up, and at least 1.
int TotalPagesAtLeastOne(std::int64_t total, int limit);

}  // namespace util
