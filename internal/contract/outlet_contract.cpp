#include "internal/contract/outlet_contract.h"

#include "internal/contract/json_body.h"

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
  Json items = Json::array();
  for (const OutletResponse& outlet : outlets) items.push_back(outlet.ToJson());
  return Json{{"outlets", std::move(items)},
              {"total_count", total_count},
              {"page", page},
              {"limit", limit},
              {"total_pages", total_pages}};
}

util::Result<UpdateOutletRequest> UpdateOutletRequest::FromJson(std::string_view body) {
  util::Result<JsonBody> json = JsonBody::Parse(body, "UpdateOutletRequest");
  if (!json.ok()) return json.error();
  UpdateOutletRequest request;
  json->Field("name", request.name)
      .Field("address", request.address)
      .Field("phone_number", request.phone_number)
      .Field("tax_rate", request.tax_rate)
      .Field("is_active", request.is_active);
  if (!json->status().ok()) return json->status().error();
  return request;
}

}  // namespace contract
