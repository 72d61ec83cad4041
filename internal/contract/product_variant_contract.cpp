#include "internal/contract/product_variant_contract.h"

namespace contract {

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
  UpdateProductVariantRequest request;
  fields.Text("name", request.name);
  fields.Number("price_modifier", request.price_modifier);
  fields.Number("cost", request.cost);
  fields.Object("metadata", request.metadata);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

Json ProductVariantResponse::ToJson() const {
  return Json{{"id", id},
              {"product_id", product_id},
              {"name", name},
              {"price_modifier", price_modifier},
              {"cost", cost},
              {"metadata", metadata},
              {"created_at", created_at},
              {"updated_at", updated_at}};
}

Json ToJson(const std::vector<ProductVariantResponse>& variants) {
  Json items = Json::array();
  for (const ProductVariantResponse& variant : variants) items.push_back(variant.ToJson());
  return items;
}

}  // namespace contract
