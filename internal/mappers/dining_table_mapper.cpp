/*
 * Converts dining tables between requests, rows and responses. A create request becomes a fresh
 * row, an update request changes a loaded row in place, and a row becomes a response together with
 * its linked order, which the order mapper converts. Values are copied as given, without checks.
 */
#include "internal/mappers/dining_table_mapper.h"

#include <utility>

#include "internal/mappers/order_mapper.h"

namespace mappers {

entities::DiningTable CreateTableRequestToEntity(const models::CreateTableRequest& request) {
  entities::DiningTable table;
  table.outlet_id = request.outlet_id;
  table.table_name = request.table_name;
  table.status = std::string(entities::kTableStatusAvailable);
  table.position_x = request.position_x;
  table.position_y = request.position_y;
  table.capacity = request.capacity;
  table.is_active = true;
  table.metadata = request.metadata;
  return table;
}

// Takes the row by value so that its texts and metadata can be moved out; a caller that still
// needs the row passes a copy.
models::TableResponse mapTableToResponse(entities::DiningTable table) {
  models::TableResponse out;
  out.id = table.id;
  out.organization_id = table.organization_id;
  out.outlet_id = table.outlet_id;
  out.table_name = std::move(table.table_name);
  out.start_time = table.start_time;
  out.status = std::move(table.status);
  out.order_id = table.order_id;
  out.payment_amount = table.payment_amount;
  out.position_x = table.position_x;
  out.position_y = table.position_y;
  out.capacity = table.capacity;
  out.is_active = table.is_active;
  out.metadata = std::move(table.metadata);
  out.created_at = table.created_at;
  out.updated_at = table.updated_at;
  // Without a loaded order the response's order stays unset, even when order_id is filled in.
  if (table.order.has_value()) out.order = OrderEntityToResponse(std::move(*table.order));
  return out;
}

void UpdateTableEntityFromRequest(entities::DiningTable& table,
                                  const models::UpdateTableRequest& request) {
  if (request.table_name.has_value()) table.table_name = *request.table_name;
  // Any text is stored as it comes; checking it against the known statuses is left to the caller.
  if (request.status.has_value()) table.status = *request.status;
  if (request.position_x.has_value()) table.position_x = *request.position_x;
  if (request.position_y.has_value()) table.position_y = *request.position_y;
  if (request.capacity.has_value()) table.capacity = *request.capacity;
  if (request.is_active.has_value()) table.is_active = *request.is_active;
  if (request.metadata.has_value()) table.metadata = *request.metadata;
}

}  // namespace mappers
