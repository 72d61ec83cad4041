#pragma once

#include <cstdint>

namespace constants {

// Tables one outlet may hold: the available and occupied lists answer every
// table of an outlet in one array, so the number must stay bounded.
inline constexpr std::int64_t kMaxTablesPerOutlet = 500;

}  // namespace constants
