#pragma once

#include <cstdint>
#include <optional>

#include "internal/entities/outlet.h"
#include "internal/entities/product.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// A row of "inventory": the stock of one product at one outlet, one row per
// outlet and product (unique index). The quantity is whole units, never below 0.
struct Inventory {
  util::Uuid id;
  util::Uuid outlet_id;
  util::Uuid product_id;
  std::int64_t quantity = 0;
  std::int64_t reorder_level = 0;  // NULL reads as 0
  util::Timestamp updated_at{};

  // Filled only by the reads that say so: the product with its category, the outlet.
  std::optional<Product> product;
  std::optional<Outlet> outlet;

  // At or below the reorder level; a row of 0 with level 0 is low on stock.
  bool IsLowStock() const { return reorder_level >= quantity; }
};

}  // namespace entities
