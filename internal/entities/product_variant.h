#pragma once

#include <cstdint>
#include <string>

#include "internal/entities/json_columns.h"
#include "internal/util/money.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// A row of "product_variants": a named option of one product whose price is
// the product's price plus price_modifier. The name is unique within the product.
struct ProductVariant {
  util::Uuid id;
  util::Uuid product_id;
  std::string name;
  util::Money price_modifier;  // may be negative
  util::Money cost;            // 0 means the product's cost applies
  Metadata metadata = Metadata::object();
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

}  // namespace entities
