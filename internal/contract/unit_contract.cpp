/*
 * Decodes unit create and update bodies, turns a unit entity into its response record and writes
 * that record as JSON. The decoders return a request only when the status is ok after the last
 * read. UnitEntityToResponse already turns ids and times into text, so ToJson only has to place
 * strings, nulls and the flag.
 */
#include "internal/contract/unit_contract.h"

#include "internal/contract/json_decode.h"

namespace contract {
util::Result<CreateUnitRequest> CreateUnitRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "CreateUnitRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "CreateUnitRequest");
  CreateUnitRequest request;
  fields.Uuid("organization_id", request.organization_id);
  fields.Uuid("outlet_id", request.outlet_id);
  fields.Text("name", request.name);
  fields.Text("abbreviation", request.abbreviation);
  // The member is a plain bool that starts false, so a body without the flag asks for an inactive
  // unit.
  fields.Bool("is_active", request.is_active);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<UpdateUnitRequest> UpdateUnitRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdateUnitRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "UpdateUnitRequest");
  UpdateUnitRequest request;
  fields.Uuid("outlet_id", request.outlet_id);
  fields.Text("name", request.name);
  fields.Text("abbreviation", request.abbreviation);
  fields.Bool("is_active", request.is_active);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

Json UnitResponse::ToJson() const {
  return Json{{"id", id},
              {"organization_id", organization_id},
              {"outlet_id", TextOrNull(outlet_id)},
              {"name", name},
              {"abbreviation", TextOrNull(abbreviation)},
              {"is_active", is_active},
              {"created_at", created_at},
              {"updated_at", updated_at}};
}

UnitResponse UnitEntityToResponse(const entities::Unit& unit) {
  UnitResponse out;
  out.id = unit.id.ToString();
  out.organization_id = unit.organization_id.ToString();
  // Dereferencing an empty optional is undefined behaviour, so a unit without an outlet skips the
  // conversion and its outlet_id is later written as null.
  if (unit.outlet_id.has_value()) out.outlet_id = unit.outlet_id->ToString();
  out.name = unit.name;
  out.abbreviation = unit.abbreviation;
  out.is_active = unit.is_active;
  out.created_at = util::FormatRfc3339(unit.created_at);
  out.updated_at = util::FormatRfc3339(unit.updated_at);
  return out;
}

}  // namespace contract
