/*
 * Decodes product create and update bodies and writes products and their list pages as JSON text.
 * Decoding gathers keys through one FieldDecoder and tests its status after the last read, so a
 * caller gets either a complete request or an error. Writing goes straight to a JsonWriter, where
 * the order of calls is the order of the text: a page writes its products, and a product its
 * variants.
 */
#include "internal/contract/product_contract.h"

#include "internal/contract/json_decode.h"

namespace contract {
util::Result<CreateProductRequest> CreateProductRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "CreateProductRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "CreateProductRequest");
  CreateProductRequest request;
  fields.Uuid("category_id", request.category_id);
  fields.Text("sku", request.sku);
  fields.Text("name", request.name);
  fields.Text("description", request.description);
  fields.Number("price", request.price);
  fields.Number("cost", request.cost);
  fields.Text("business_type", request.business_type);
  fields.Text("image_url", request.image_url);
  fields.Text("printer_type", request.printer_type);
  fields.Object("metadata", request.metadata);
  fields.Bool("is_active", request.is_active);
  // The callback appends to the request it captured by reference, so variants keep the order in
  // which they are visited. It shares Read with the variant endpoint, so a key added there is
  // accepted here too.
  fields.Objects("variants", [&request](FieldDecoder& variant) {
    request.variants.push_back(CreateProductVariantRequest::Read(variant));
  });
  fields.Integer("initial_stock", request.initial_stock);
  fields.Integer("reorder_level", request.reorder_level);
  fields.Bool("create_inventory", request.create_inventory);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<UpdateProductRequest> UpdateProductRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdateProductRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "UpdateProductRequest");
  // Variants, initial_stock and create_inventory are not read on update, so sending them changes
  // nothing in the request.
  UpdateProductRequest request;
  fields.Uuid("category_id", request.category_id);
  fields.Text("sku", request.sku);
  fields.Text("name", request.name);
  fields.Text("description", request.description);
  fields.Number("price", request.price);
  fields.Number("cost", request.cost);
  fields.Text("business_type", request.business_type);
  fields.Text("image_url", request.image_url);
  fields.Text("printer_type", request.printer_type);
  fields.Object("metadata", request.metadata);
  fields.Bool("is_active", request.is_active);
  fields.Integer("reorder_level", request.reorder_level);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

void ProductResponse::WriteJson(util::JsonWriter& json) const {
  json.BeginObject();
  json.Key("id");
  json.String(id);
  json.Key("organization_id");
  json.String(organization_id);
  json.Key("category_id");
  json.String(category_id);
  // An optional text keeps its key and is written as null when absent, unlike variants below. Each
  // Key must be followed by exactly one value, or the text stops being valid JSON.
  json.Key("sku");
  json.StringOrNull(sku);
  json.Key("name");
  json.String(name);
  json.Key("description");
  json.StringOrNull(description);
  json.Key("price");
  json.Double(price);
  json.Key("cost");
  json.Double(cost);
  json.Key("business_type");
  json.String(business_type);
  json.Key("image_url");
  json.StringOrNull(image_url);
  json.Key("printer_type");
  json.String(printer_type);
  json.Key("metadata");
  json.Value(metadata);
  json.Key("is_active");
  json.Bool(is_active);
  json.Key("created_at");
  json.String(created_at);
  json.Key("updated_at");
  json.String(updated_at);
  // Key and array are skipped together: with no variants the object ends after updated_at, with
  // two it gains a "variants" array of two objects.
  if (!variants.empty()) {
    json.Key("variants");
    WriteVariants(json, variants);
  }
  json.EndObject();
}

void ListProductsResponse::WriteJson(util::JsonWriter& json) const {
  // The page figures are written as they were filled in; total_pages is not worked out from
  // total_count and limit here.
  WriteListPage(json, "products", products, total_count, page, limit, total_pages);
}

}  // namespace contract
