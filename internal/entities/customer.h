#pragma once

#include <optional>
#include <string>

#include "internal/entities/json_columns.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// The name of the default customer the system creates itself.
inline constexpr const char* kWalkInCustomerName = "Walk In Customer";

// A row of "customers": a person an organization sells to. The e-mail is
// stored trimmed and in lower case, unique within the organization; at most
// one customer of an organization is its default.
struct Customer {
  util::Uuid id;
  util::Uuid organization_id;
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
  bool is_default = false;
  bool is_active = true;
  Metadata metadata = Metadata::object();
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

}  // namespace entities
