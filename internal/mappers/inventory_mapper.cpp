/*
 * Turns an inventory row into its API response, working out the low-stock flag while mapping.
 */
#include "internal/mappers/inventory_mapper.h"

namespace mappers {

models::InventoryResponse InventoryEntityToResponse(const entities::Inventory& row) {
  // Filled by position, so the order must match the field order of InventoryResponse.
  return {row.id,           row.outlet_id, row.product_id, row.quantity, row.reorder_level,
          row.IsLowStock(), row.updated_at};
}

}  // namespace mappers
