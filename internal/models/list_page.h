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
// the page was read with. A page given up by its caller hands each row over
// to the conversion as an rvalue, so its texts can move.
template <typename RowPage, typename Convert>
auto BuildListPage(RowPage&& rows, util::PageQuery query, EmptyListPages empty, Convert convert)
    -> ListPage<std::invoke_result_t<
        Convert&, const typename decltype(std::remove_cvref_t<RowPage>::rows)::value_type&>> {
  ListPage<std::invoke_result_t<
      Convert&, const typename decltype(std::remove_cvref_t<RowPage>::rows)::value_type&>>
      list;
  list.items.reserve(rows.rows.size());
  for (auto& row : rows.rows) {
    if constexpr (std::is_rvalue_reference_v<RowPage&&>) {
      list.items.push_back(convert(std::move(row)));
    } else {
      list.items.push_back(convert(row));
    }
  }
  list.total = rows.total;
  list.page = query.page;
  list.limit = query.limit;
  list.total_pages = empty == EmptyListPages::kOne
                         ? util::TotalPagesAtLeastOne(rows.total, query.limit)
                         : util::TotalPages(rows.total, query.limit);
  return list;
}

}  // namespace models
