#pragma once

#include <optional>
#include <string>

#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// A row of "outlet_settings": one key/value setting of an outlet. The pair
// (outlet_id, key) is unique.
struct OutletSetting {
  util::Uuid id;
  util::Uuid outlet_id;
  std::string key;
  std::optional<std::string> value;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

}  // namespace entities
