#pragma once

#include "internal/entities/dining_table.h"
#include "internal/models/dining_table_model.h"

namespace mappers {

// The row of a new table: available and active, with no order, no start
// time and nothing paid.
entities::DiningTable CreateTableRequestToEntity(const models::CreateTableRequest& request);
// Every column, with the linked order when it was loaded.
models::TableResponse mapTableToResponse(entities::DiningTable table);
// Applies the given fields; a given metadata object replaces the stored one.
// The order and start time are left alone, whatever status is set.
void UpdateTableEntityFromRequest(entities::DiningTable& table,
                                  const models::UpdateTableRequest& request);

}  // namespace mappers
