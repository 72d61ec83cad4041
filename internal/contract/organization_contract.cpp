#include "internal/contract/organization_contract.h"

#include "internal/contract/json_body.h"

namespace contract {
namespace {

Json TextOrNull(const std::optional<std::string>& text) {
  return text.has_value() ? Json(*text) : Json(nullptr);
}

}  // namespace

util::Result<CreateOrganizationRequest> CreateOrganizationRequest::FromJson(std::string_view body) {
  util::Result<JsonBody> json = JsonBody::Parse(body, "CreateOrganizationRequest");
  if (!json.ok()) return json.error();
  CreateOrganizationRequest request;
  json->Field("organization_name", request.organization_name)
      .Field("organization_email", request.organization_email)
      .Field("organization_phone_number", request.organization_phone_number)
      .Field("plan_type", request.plan_type)
      .Field("admin_name", request.admin_name)
      .Field("admin_email", request.admin_email)
      .Field("admin_password", request.admin_password)
      .Field("outlet_name", request.outlet_name)
      .Field("outlet_address", request.outlet_address)
      .Field("outlet_timezone", request.outlet_timezone)
      .Field("outlet_currency", request.outlet_currency);
  if (!json->status().ok()) return json->status().error();
  return request;
}

util::Result<UpdateOrganizationRequest> UpdateOrganizationRequest::FromJson(std::string_view body) {
  util::Result<JsonBody> json = JsonBody::Parse(body, "UpdateOrganizationRequest");
  if (!json.ok()) return json.error();
  UpdateOrganizationRequest request;
  json->Field("name", request.name)
      .Field("email", request.email)
      .Field("phone_number", request.phone_number)
      .Field("plan_type", request.plan_type);
  if (!json->status().ok()) return json->status().error();
  return request;
}

Json OrganizationResponse::ToJson() const {
  return Json{{"id", id},
              {"name", name},
              {"email", TextOrNull(email)},
              {"phone_number", TextOrNull(phone_number)},
              {"plan_type", plan_type},
              {"created_at", created_at},
              {"updated_at", updated_at}};
}

Json CreateOrganizationResponse::ToJson() const {
  return Json{{"organization", organization.ToJson()},
              {"admin_user", admin_user.ToJson()},
              {"default_outlet", default_outlet.ToJson()}};
}

Json ListOrganizationsResponse::ToJson() const {
  Json items = Json::array();
  for (const OrganizationResponse& organization : organizations) {
    items.push_back(organization.ToJson());
  }
  return Json{{"organizations", std::move(items)},
              {"total_count", total_count},
              {"page", page},
              {"limit", limit},
              {"total_pages", total_pages}};
}

}  // namespace contract
