/*
 * Writes one outlet or a page of outlets to a JsonWriter, and decodes the body that updates an
 * outlet.
 */
#include "internal/contract/outlet_contract.h"

#include "internal/contract/json_decode.h"

namespace contract {

// No key is conditional here, so each outlet in a list has the same set of keys.
void OutletResponse::WriteJson(util::JsonWriter& json) const {
  json.BeginObject();
  json.Key("id");
  json.String(id);
  json.Key("organization_id");
  json.String(organization_id);
  json.Key("name");
  json.String(name);
  json.Key("address");
  json.String(address);
  json.Key("phone_number");
  json.Null();
  json.Key("business_type");
  json.String(business_type);
  json.Key("currency");
  json.String(currency);
  json.Key("tax_rate");
  json.Double(tax_rate);
  json.Key("is_active");
  json.Bool(is_active);
  json.Key("created_at");
  json.String(created_at);
  json.Key("updated_at");
  json.String(updated_at);
  json.EndObject();
}

void ListOutletsResponse::WriteJson(util::JsonWriter& json) const {
  WriteListPage(json, "outlets", outlets, total_count, page, limit, total_pages);
}

util::Result<UpdateOutletRequest> UpdateOutletRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdateOutletRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "UpdateOutletRequest");
  // false and 0 are real values: is_active false or tax_rate 0 leaves its optional filled, so code
  // using the request must test has_value and not the value. A phone_number of the wrong type
  // still fails the whole body, although the number is not stored.
  UpdateOutletRequest request;
  fields.Text("name", request.name);
  fields.Text("address", request.address);
  fields.Text("phone_number", request.phone_number);
  fields.Number("tax_rate", request.tax_rate);
  fields.Bool("is_active", request.is_active);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

}  // namespace contract
