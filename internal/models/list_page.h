#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "internal/util/paging.h"

namespace models {

// One page of a list answer: the records and the counts every list reports.
template <typename Record>
struct ListPage {
  std::vector<Record> items;
  std::int64_t total = 0;
  int page = 1;
  int limit = 10;
  int total_pages = 0;
};

// How many pages an empty list reports: the lists differ.
enum class EmptyListPages { kZero, kOne };

// The list answer of one page of rows (anything with .rows and .total, such
// as repository::Page), each row converted, the counts taken from the query
// the page was read with.
template <typename RowPage, typename Convert>
auto BuildListPage(const RowPage& rows, util::PageQuery query, EmptyListPages empty,
                   Convert convert)
    -> ListPage<std::invoke_result_t<Convert&, const typename decltype(rows.rows)::value_type&>> {
  ListPage<std::invoke_result_t<Convert&, const typename decltype(rows.rows)::value_type&>> list;
  list.items.reserve(rows.rows.size());
  for (const auto& row : rows.rows) list.items.push_back(convert(row));
  list.total = rows.total;
  list.page = query.page;
  list.limit = query.limit;
  list.total_pages = empty == EmptyListPages::kOne
                         ? util::TotalPagesAtLeastOne(rows.total, query.limit)
                         : util::TotalPages(rows.total, query.limit);
  return list;
}

}  // namespace models
