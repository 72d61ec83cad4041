#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "internal/util/money.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// A row of "outlets". tax_rate is a fraction (0.1000 is 10 percent).
struct Outlet {
  util::Uuid id;
  util::Uuid organization_id;
  std::string name;
  std::optional<std::string> address;
  std::optional<std::string> timezone;
  std::string currency;  // "" on insert takes the column default, "USD"
  util::Rate tax_rate;
  bool is_active = true;  // false on insert takes the column default, true
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

}  // namespace entities
