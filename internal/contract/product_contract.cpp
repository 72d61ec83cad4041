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

Json ProductResponse::ToJson() const {
  Json product{{"id", id},
               {"organization_id", organization_id},
               {"category_id", category_id},
               {"sku", TextOrNull(sku)},
               {"name", name},
               {"description", TextOrNull(description)},
               {"price", price},
               {"cost", cost},
               {"business_type", business_type},
               {"image_url", TextOrNull(image_url)},
               {"printer_type", printer_type},
               {"metadata", metadata},
               {"is_active", is_active},
               {"created_at", created_at},
               {"updated_at", updated_at}};
  if (!variants.empty()) product["variants"] = contract::ToJson(variants);
  return product;
}

Json ListProductsResponse::ToJson() const {
  Json items = Json::array();
  for (const ProductResponse& product : products) items.push_back(product.ToJson());
  return Json{{"products", std::move(items)},
              {"total_count", total_count},
              {"page", page},
              {"limit", limit},
              {"total_pages", total_pages}};
}

}  // namespace contract
