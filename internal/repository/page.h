#pragma once

#include <cstdint>
#include <vector>

namespace repository {

// One page of a list and the number of rows matching the filters.
template <typename Row>
struct Page {
  std::vector<Row> rows;
  std::int64_t total = 0;
};

}  // namespace repository
