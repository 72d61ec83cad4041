/*
 * Writes single outlets and pages of them as JSON, and decodes an outlet update body through
 * ParseObject and then FieldDecoder into a request or an error.
 */
#include "internal/contract/outlet_contract.h"

#include "internal/contract/json_decode.h"

namespace contract {

Json OutletResponse::ToJson() const {
  return Json{{"id", id},
              {"organization_id", organization_id},
              {"name", name},
              {"address", address},
              {"phone_number", nullptr},
              {"business_type", business_type},
              {"currency", currency},
              {"tax_rate", tax_rate},
              {"is_active", is_active},
              {"created_at", created_at},
              {"updated_at", updated_at}};
}

Json ListOutletsResponse::ToJson() const {
  // Starting from an array makes a page without outlets write [] where a default Json would write
  // null.
  Json items = Json::array();
  for (const OutletResponse& outlet : outlets) items.push_back(outlet.ToJson());
  return Json{{"outlets", std::move(items)},
              {"total_count", total_count},
              {"page", page},
              {"limit", limit},
              {"total_pages", total_pages}};
}

util::Result<UpdateOutletRequest> UpdateOutletRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdateOutletRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "UpdateOutletRequest");
  UpdateOutletRequest request;
  fields.Text("name", request.name);
  fields.Text("address", request.address);
  fields.Text("phone_number", request.phone_number);
  fields.Number("tax_rate", request.tax_rate);
  fields.Bool("is_active", request.is_active);
  // The status is read once, after the last field, so a partly filled request is not handed back
  // when decoding failed.
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

}  // namespace contract
