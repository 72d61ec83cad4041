#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "internal/contract/response.h"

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

// A page of records and its pagination. Processors fill it with domain
// records; written as JSON it holds wire records that know how to write
// themselves (ToJson).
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

// The page with each record converted (a domain record into its wire record),
// the pagination unchanged.
template <typename From, typename Convert>
auto ConvertPage(const PaginatedResponse<From>& page, Convert convert)
    -> PaginatedResponse<std::invoke_result_t<Convert, const From&>> {
  PaginatedResponse<std::invoke_result_t<Convert, const From&>> out;
  out.data.reserve(page.data.size());
  for (const From& record : page.data) out.data.push_back(convert(record));
  out.pagination = page.pagination;
  return out;
}

}  // namespace contract
