/*
 * Decodes the bodies of dining-table requests and writes the table answers. Each FromJson parses
 * the body into an object, lets one FieldDecoder fill the request, and looks at the decoder's
 * status once at the end, so the caller gets either a whole request or an error. Answers go
 * straight to a JsonWriter in the order of the calls, which makes that order the key order on the
 * wire.
 */
#include "internal/contract/dining_table_contract.h"

#include "internal/contract/json_decode.h"

namespace contract {
namespace {

// Writes a bare array without paging fields; an empty vector gives [] rather than null.
void WriteTables(util::JsonWriter& json, const std::vector<TableResponse>& tables) {
  json.BeginArray();
  for (const TableResponse& table : tables) table.WriteJson(json);
  json.EndArray();
}

}  // namespace

util::Result<CreateTableRequest> CreateTableRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "CreateTableRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "CreateTableRequest");
  CreateTableRequest request;
  fields.Uuid("outlet_id", request.outlet_id);
  fields.Text("table_name", request.table_name);
  fields.Number("position_x", request.position_x);
  fields.Number("position_y", request.position_y);
  // No bounds are given for capacity or the positions, so any limit on their values has to be
  // applied by whoever receives the request.
  fields.Integer("capacity", request.capacity);
  fields.Object("metadata", request.metadata);
  // The field calls above are not checked one by one. This test must stay after the last of them,
  // or a later field's failure would go unnoticed.
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

// Unlike creation, this reads status and is_active but no outlet_id, so an update body cannot ask
// to move a table to another outlet.
util::Result<UpdateTableRequest> UpdateTableRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdateTableRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "UpdateTableRequest");
  UpdateTableRequest request;
  fields.Text("table_name", request.table_name);
  fields.Text("status", request.status);
  fields.Number("position_x", request.position_x);
  fields.Number("position_y", request.position_y);
  fields.Integer("capacity", request.capacity);
  fields.Bool("is_active", request.is_active);
  fields.Object("metadata", request.metadata);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<OccupyTableRequest> OccupyTableRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "OccupyTableRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "OccupyTableRequest");
  OccupyTableRequest request;
  fields.Uuid("order_id", request.order_id);
  fields.Time("start_time", request.start_time);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<ReleaseTableRequest> ReleaseTableRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "ReleaseTableRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "ReleaseTableRequest");
  ReleaseTableRequest request;
  fields.Number("payment_amount", request.payment_amount);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

// Each Key must be followed at once by its value, so an optional key and its value stay inside the
// same if.
void TableResponse::WriteJson(util::JsonWriter& json) const {
  json.BeginObject();
  json.Key("id");
  json.String(id);
  json.Key("organization_id");
  json.String(organization_id);
  json.Key("outlet_id");
  json.String(outlet_id);
  json.Key("table_name");
  json.String(table_name);
  // An absent start_time leaves the key out instead of writing null; order_id and order do the
  // same. Amounts and positions are written even when 0.
  if (start_time.has_value()) {
    json.Key("start_time");
    json.String(*start_time);
  }
  json.Key("status");
  json.String(status);
  if (order_id.has_value()) {
    json.Key("order_id");
    json.String(*order_id);
  }
  json.Key("payment_amount");
  json.Double(payment_amount);
  json.Key("position_x");
  json.Double(position_x);
  json.Key("position_y");
  json.Double(position_y);
  json.Key("capacity");
  json.Int(capacity);
  json.Key("is_active");
  json.Bool(is_active);
  // Empty metadata is left out too, so clients must not expect the key on every table.
  if (!metadata.empty()) {
    json.Key("metadata");
    json.Value(metadata);
  }
  json.Key("created_at");
  json.String(created_at);
  json.Key("updated_at");
  json.String(updated_at);
  if (order.has_value()) {
    json.Key("order");
    order->WriteJson(json);
  }
  json.EndObject();
}

void TablesResponse::WriteJson(util::JsonWriter& json) const { WriteTables(json, tables); }

// The paging numbers are passed on as stored; total_pages is not worked out here and must be set
// beforehand.
void ListTablesResponse::WriteJson(util::JsonWriter& json) const {
  WriteListPage(json, "tables", tables, total_count, page, limit, total_pages);
}

}  // namespace contract
