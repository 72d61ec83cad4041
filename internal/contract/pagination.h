#pragma once

#include <cstdint>
#include <vector>

#include "internal/contract/response.h"
#include "internal/models/list_page.h"

namespace contract {

// The "pagination" object of the user list.
struct PaginationResponse {
  std::int64_t total_count = 0;
  int page = 1;
  int limit = 10;
  int total_pages = 0;

  Json ToJson() const {
    return Json{{"total_count", total_count},
                {"page", page},
                {"limit", limit},
                {"total_pages", total_pages}};
  }
};

// The "pagination" object inside PaginatedResponse.
struct Pagination {
  int page = 1;
  int limit = 10;
  std::int64_t total = 0;
  int total_pages = 0;

  Json ToJson() const {
    return Json{{"page", page}, {"limit", limit}, {"total", total}, {"total_pages", total_pages}};
  }
};

// A page of wire records (each knows how to write itself: ToJson) and its
// pagination.
template <typename Record>
struct PaginatedResponse {
  std::vector<Record> data;
  Pagination pagination;

  Json ToJson() const {
    Json items = Json::array();
    for (const Record& record : data) items.push_back(record.ToJson());
    return Json{{"data", std::move(items)}, {"pagination", pagination.ToJson()}};
  }
};

// The wire form of a list answer, each record converted to its wire record.
template <typename Record, typename Convert>
auto ToPaginatedResponse(const models::ListPage<Record>& list, Convert convert)
    -> PaginatedResponse<std::invoke_result_t<Convert&, const Record&>> {
  PaginatedResponse<std::invoke_result_t<Convert&, const Record&>> out;
  out.data.reserve(list.items.size());
  for (const Record& record : list.items) out.data.push_back(convert(record));
  out.pagination = Pagination{list.page, list.limit, list.total, list.total_pages};
  return out;
}

}  // namespace contract
