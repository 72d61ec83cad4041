/*
 * Brings list queries into range and counts the pages a total fills.
 */
#include "internal/util/paging.h"

#include <algorithm>
#include <cstdint>

namespace util {

PageQuery SettlePageQuery(PageQuery query) {
  if (query.page < 1) query.page = kDefaultPage;
  if (query.limit < 1) query.limit = kDefaultLimit;
  if (query.limit > kMaxLimit) query.limit = kMaxLimit;
  return query;
}

int TotalPages(std::int64_t total, int limit) {
  if (limit <= 0 || total <= 0) return 0;
  // Adding limit - 1 rounds the division up: 21 rows at limit 10 give 30 / 10 = 3.
  return static_cast<int>((total + limit - 1) / limit);
}

int TotalPagesAtLeastOne(std::int64_t total, int limit) {
  return std::max(1, TotalPages(total, limit));
}

}  // namespace util
