/*
 * Decodes the bodies that create and update an organization, and writes the answers for one
 * organization, for a new one with its admin user and outlet, and for a list. Decoding goes
 * through a FieldDecoder whose status is read once, after the last field.
 * OrganizationResponse::ToJson is the shared piece: the create and list answers both embed its
 * result.
 */
#include "internal/contract/organization_contract.h"

#include "internal/contract/json_decode.h"

namespace contract {
util::Result<CreateOrganizationRequest> CreateOrganizationRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "CreateOrganizationRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "CreateOrganizationRequest");
  // The type of the target field decides how absence looks: no organization_email gives nullopt,
  // but no admin_email gives "" and passes here without an error.
  CreateOrganizationRequest request;
  fields.Text("organization_name", request.organization_name);
  fields.Text("organization_email", request.organization_email);
  fields.Text("organization_phone_number", request.organization_phone_number);
  fields.Text("plan_type", request.plan_type);
  fields.Text("admin_name", request.admin_name);
  fields.Text("admin_email", request.admin_email);
  fields.Text("admin_password", request.admin_password);
  fields.Text("outlet_name", request.outlet_name);
  fields.Text("outlet_address", request.outlet_address);
  fields.Text("outlet_timezone", request.outlet_timezone);
  fields.Text("outlet_currency", request.outlet_currency);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<UpdateOrganizationRequest> UpdateOrganizationRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdateOrganizationRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "UpdateOrganizationRequest");
  // null and absent both leave nullopt, so a body cannot ask to clear email with null; "" does
  // arrive, as a present but empty text.
  UpdateOrganizationRequest request;
  fields.Text("name", request.name);
  fields.Text("email", request.email);
  fields.Text("phone_number", request.phone_number);
  fields.Text("plan_type", request.plan_type);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

// email and phone_number keep their keys even when no value is held, unlike optional fields that
// are left out of other answers.
Json OrganizationResponse::ToJson() const {
  return Json{{"id", id},
              {"name", name},
              {"email", TextOrNull(email)},
              {"phone_number", TextOrNull(phone_number)},
              {"plan_type", plan_type},
              {"created_at", created_at},
              {"updated_at", updated_at}};
}

// The outlet streams itself into the writer, while the other two are built as Json and passed to
// Value. Each must supply exactly the one value its key needs.
void CreateOrganizationResponse::WriteJson(util::JsonWriter& json) const {
  json.BeginObject();
  json.Key("organization");
  json.Value(organization.ToJson());
  json.Key("admin_user");
  json.Value(admin_user.ToJson());
  json.Key("default_outlet");
  default_outlet.WriteJson(json);
  json.EndObject();
}

Json ListOrganizationsResponse::ToJson() const {
  // Starting from an array and not a default Json makes an empty list go out as [].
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
