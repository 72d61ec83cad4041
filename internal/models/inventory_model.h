#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "internal/entities/inventory_movement.h"
#include "internal/models/list_page.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace models {

// The person changing stock, whom the stock ledger names; the change stays in
// the scope it is made in.
struct StockEditor {
  util::Uuid user_id;
};

struct CreateInventoryRequest {
  util::Uuid outlet_id;
  util::Uuid product_id;
  std::int64_t quantity = 0;
  std::int64_t reorder_level = 0;
};

// An absent field leaves the stored value unchanged.
struct UpdateInventoryRequest {
  std::optional<std::int64_t> quantity;
  std::optional<std::int64_t> reorder_level;
};

struct InventoryAdjustmentRequest {
  std::int64_t delta = 0;
  std::string reason;
};

// The stock rows of the scope's outlets; the optional fields narrow the list.
struct ListInventoryRequest {
  std::optional<util::Uuid> outlet_id;
  std::optional<util::Uuid> product_id;
  std::optional<util::Uuid> category_id;
  bool low_stock_only = false;
  bool zero_stock_only = false;
  std::optional<std::string> search;  // part of the product's name or SKU, any letter case
  int page = 1;
  int limit = 10;
};

struct InventoryResponse {
  util::Uuid id;
  util::Uuid outlet_id;
  util::Uuid product_id;
  std::int64_t quantity = 0;
  std::int64_t reorder_level = 0;
  bool is_low_stock = false;
  util::Timestamp updated_at{};
};

using ListInventoryResponse = ListPage<InventoryResponse>;

// The scope's stock ledger; the optional fields narrow it.
struct ListInventoryMovementsRequest {
  std::optional<util::Uuid> outlet_id;
  std::optional<util::Uuid> product_id;
  std::optional<std::string> movement_type;
  std::optional<std::string> reference_type;
  std::optional<std::string> search;         // part of the product's name or the reason
  std::optional<util::Timestamp> date_from;  // inclusive
  std::optional<util::Timestamp> date_to;    // inclusive
  int page = 1;
  int limit = 10;
};

// Ledger rows are shown as stored, each with its product when that still exists.
using ListInventoryMovementsResponse = ListPage<entities::InventoryMovement>;

}  // namespace models
