/*
 * Decodes the bodies that create and update an ingredient and turns a stored ingredient into its
 * JSON answer. On the way in, one decoder fills the request field by field, and its status is
 * checked once after the last read. On the way out, IngredientEntityToResponse flattens the entity
 * into texts and doubles, and ToJson then settles which absent values become null and which lose
 * their key.
 */
#include "internal/contract/ingredient_contract.h"

#include "internal/contract/json_decode.h"
#include "internal/util/decimal.h"

namespace contract {

util::Result<CreateIngredientRequest> CreateIngredientRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "CreateIngredientRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "CreateIngredientRequest");
  CreateIngredientRequest request;
  fields.Uuid("organization_id", request.organization_id);
  fields.Uuid("outlet_id", request.outlet_id);
  fields.Text("name", request.name);
  fields.Uuid("unit_id", request.unit_id);
  // Whole and fractional JSON numbers both pass, so 5 and 5.5 are accepted, while the text "5" is
  // a type error.
  fields.Number("cost", request.cost);
  fields.Number("stock", request.stock);
  fields.Bool("is_semi_finished", request.is_semi_finished);
  fields.Bool("is_active", request.is_active);
  fields.Object("metadata", request.metadata);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

// Unlike the create body, organization_id is not read here, so a client that sends it gets no
// error, whatever its type.
util::Result<UpdateIngredientRequest> UpdateIngredientRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdateIngredientRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "UpdateIngredientRequest");
  UpdateIngredientRequest request;
  fields.Uuid("outlet_id", request.outlet_id);
  fields.Text("name", request.name);
  fields.Uuid("unit_id", request.unit_id);
  fields.Number("cost", request.cost);
  fields.Number("stock", request.stock);
  fields.Bool("is_semi_finished", request.is_semi_finished);
  fields.Bool("is_active", request.is_active);
  fields.Object("metadata", request.metadata);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

Json IngredientResponse::ToJson() const {
  Json out{{"id", id},
           {"organization_id", organization_id},
           {"outlet_id", TextOrNull(outlet_id)},
           {"name", name},
           {"unit_id", unit_id},
           {"cost", cost},
           {"stock", stock},
           {"is_semi_finished", is_semi_finished},
           {"is_active", is_active},
           {"metadata", metadata.value_or(nullptr)},
           {"created_at", created_at},
           {"updated_at", updated_at}};
  if (unit.has_value()) out["unit"] = unit->ToJson();
  return out;
}

IngredientResponse IngredientEntityToResponse(const entities::Ingredient& ingredient) {
  IngredientResponse out;
  out.id = ingredient.id.ToString();
  out.organization_id = ingredient.organization_id.ToString();
  if (ingredient.outlet_id.has_value()) out.outlet_id = ingredient.outlet_id->ToString();
  out.name = ingredient.name;
  out.unit_id = ingredient.unit_id.ToString();
  out.cost = ingredient.cost.ToDouble();
  // The stock is converted with the scale the entity declares for it, so a change to that constant
  // must match how the stored number is kept.
  out.stock = util::FixedToDouble(ingredient.stock, entities::kIngredientStockScale);
  out.is_semi_finished = ingredient.is_semi_finished;
  out.is_active = ingredient.is_active;
  out.metadata = ingredient.metadata;
  out.created_at = util::FormatRfc3339(ingredient.created_at);
  out.updated_at = util::FormatRfc3339(ingredient.updated_at);
  // unit_id is filled above in either case, so a client still learns the id when the unit itself
  // was not loaded.
  if (ingredient.unit.has_value()) out.unit = UnitEntityToResponse(*ingredient.unit);
  return out;
}

}  // namespace contract
