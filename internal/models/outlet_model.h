#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "internal/models/list_page.h"
#include "internal/util/money.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace models {

// Tax rates are fractions: 0.1000 is 10 percent.
struct OutletResponse {
  util::Uuid id;
  util::Uuid organization_id;
  std::string name;
  std::optional<std::string> address;
  std::optional<std::string> timezone;
  std::string currency;
  util::Rate tax_rate;
  bool is_active = true;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

// The optional fields narrow the list of the scope's outlets.
struct ListOutletsRequest {
  int page = 1;
  int limit = 10;
  std::optional<std::string> search;  // part of the name, any letter case
  std::optional<bool> is_active;
};

using ListOutletsResponse = ListPage<OutletResponse>;

// Every field optional: an absent field leaves the stored value unchanged.
struct UpdateOutletRequest {
  std::optional<std::string> name;
  std::optional<std::string> address;
  std::optional<util::Rate> tax_rate;
  std::optional<bool> is_active;
};

}  // namespace models
