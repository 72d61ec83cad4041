/*
 * Declares the mapping from an inventory row to its API response.
 */
#pragma once

#include "internal/entities/inventory.h"
#include "internal/models/inventory_model.h"

namespace mappers {

models::InventoryResponse InventoryEntityToResponse(const entities::Inventory& row);

}  // namespace mappers
