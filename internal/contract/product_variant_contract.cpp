/*
 * Decodes variant bodies and writes variants as JSON text, alone or as an array. Read holds the
 * create keys in one place, for a body of its own and for a variant nested in a product body.
 * WriteVariants likewise serves both the plain array answer and the "variants" key of a product.
 */
#include "internal/contract/product_variant_contract.h"

namespace contract {

// Returns whatever was read, even after a failed field: the result has no room for an error, so
// the owner of the decoder must check its status before using the request.
CreateProductVariantRequest CreateProductVariantRequest::Read(FieldDecoder& fields) {
  CreateProductVariantRequest request;
  fields.Uuid("product_id", request.product_id);
  fields.Text("name", request.name);
  fields.Number("price_modifier", request.price_modifier);
  fields.Number("cost", request.cost);
  fields.Object("metadata", request.metadata);
  return request;
}

util::Result<CreateProductVariantRequest> CreateProductVariantRequest::FromJson(
    std::string_view body) {
  util::Result<Json> object = ParseObject(body, "CreateProductVariantRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "CreateProductVariantRequest");
  CreateProductVariantRequest request = Read(fields);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<UpdateProductVariantRequest> UpdateProductVariantRequest::FromJson(
    std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdateProductVariantRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "UpdateProductVariantRequest");
  // There is no product_id among the update keys, so a body cannot use one to move a variant to
  // another product.
  UpdateProductVariantRequest request;
  fields.Text("name", request.name);
  fields.Number("price_modifier", request.price_modifier);
  fields.Number("cost", request.cost);
  fields.Object("metadata", request.metadata);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

void ProductVariantResponse::WriteJson(util::JsonWriter& json) const {
  json.BeginObject();
  json.Key("id");
  json.String(id);
  json.Key("product_id");
  json.String(product_id);
  json.Key("name");
  json.String(name);
  json.Key("price_modifier");
  json.Double(price_modifier);
  json.Key("cost");
  json.Double(cost);
  json.Key("metadata");
  json.Value(metadata);
  json.Key("created_at");
  json.String(created_at);
  json.Key("updated_at");
  json.String(updated_at);
  json.EndObject();
}

void WriteVariants(util::JsonWriter& json, const std::vector<ProductVariantResponse>& variants) {
  // The brackets are written even for an empty vector, giving []; a caller that wants the key left
  // out must test for that first, as ProductResponse does.
  json.BeginArray();
  for (const ProductVariantResponse& variant : variants) variant.WriteJson(json);
  json.EndArray();
}

}  // namespace contract
