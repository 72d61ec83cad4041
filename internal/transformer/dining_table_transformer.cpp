#include "internal/transformer/dining_table_transformer.h"

#include <utility>

#include "internal/transformer/order_transformer.h"

namespace transformer {
namespace {

std::vector<contract::TableResponse> TablesToContract(std::vector<models::TableResponse> tables) {
  std::vector<contract::TableResponse> out;
  out.reserve(tables.size());
  for (models::TableResponse& table : tables) out.push_back(TableModelToContract(std::move(table)));
  return out;
}

}  // namespace

models::CreateTableRequest CreateTableRequestToModel(const contract::CreateTableRequest& request) {
  models::CreateTableRequest out;
  out.outlet_id = request.outlet_id;
  out.table_name = request.table_name;
  out.position_x = request.position_x;
  out.position_y = request.position_y;
  out.capacity = request.capacity.value_or(0);
  if (request.metadata.has_value()) out.metadata = *request.metadata;
  return out;
}

models::UpdateTableRequest UpdateTableRequestToModel(const contract::UpdateTableRequest& request) {
  return {request.table_name, request.status,    request.position_x, request.position_y,
          request.capacity,   request.is_active, request.metadata};
}

models::OccupyTableRequest OccupyTableRequestToModel(const contract::OccupyTableRequest& request) {
  return {request.order_id, request.start_time.value_or(util::Timestamp{})};
}

models::ReleaseTableRequest ReleaseTableRequestToModel(
    const contract::ReleaseTableRequest& request) {
  return {util::Money::FromDouble(request.payment_amount)};
}

models::ListTablesRequest ListTablesQueryToModel(const contract::ListTablesQuery& query) {
  models::ListTablesRequest out;
  if (query.outlet_id.has_value()) out.outlet_id = util::Uuid::Parse(*query.outlet_id);
  out.status = query.status;
  if (query.is_active.has_value()) out.is_active = *query.is_active == "true";
  out.search = query.search;
  out.page = query.page;
  out.limit = query.limit;
  return out;
}

contract::TableResponse TableModelToContract(models::TableResponse table) {
  contract::TableResponse out;
  out.id = table.id.ToString();
  out.organization_id = table.organization_id.ToString();
  out.outlet_id = table.outlet_id.ToString();
  out.table_name = std::move(table.table_name);
  if (table.start_time.has_value()) out.start_time = util::FormatRfc3339(*table.start_time);
  out.status = std::move(table.status);
  if (table.order_id.has_value()) out.order_id = table.order_id->ToString();
  out.payment_amount = table.payment_amount.ToDouble();
  out.position_x = table.position_x;
  out.position_y = table.position_y;
  out.capacity = table.capacity;
  out.is_active = table.is_active;
  out.metadata = std::move(table.metadata);
  out.created_at = util::FormatRfc3339(table.created_at);
  out.updated_at = util::FormatRfc3339(table.updated_at);
  if (table.order.has_value()) out.order = OrderModelToContract(std::move(*table.order));
  return out;
}

contract::TablesResponse TableModelsToContract(std::vector<models::TableResponse> tables) {
  return {TablesToContract(std::move(tables))};
}

contract::ListTablesResponse ListTablesModelToContract(models::ListTablesResponse list) {
  return {TablesToContract(std::move(list.items)), list.total, list.page, list.limit,
          list.total_pages};
}

}  // namespace transformer
