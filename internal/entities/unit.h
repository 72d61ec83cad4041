#pragma once

#include <optional>
#include <string>

#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// A row of "units", and the domain record of a unit of measure.
struct Unit {
  util::Uuid id;
  util::Uuid organization_id;
  std::optional<util::Uuid> outlet_id;  // none: the whole organization
  std::string name;
  std::optional<std::string> abbreviation;
  bool is_active = false;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

}  // namespace entities
