/*
 * Decodes the bodies that create and update categories and writes category answers as JSON. Both
 * FromJson methods take the same path: ParseObject gives an object or an error, a FieldDecoder
 * fills the request, and its status is read once after the last field, so a request with a failed
 * field is not returned. The list answer builds its items with CategoryResponse::ToJson, so a
 * category looks the same in both.
 */
#include "internal/contract/category_contract.h"

#include "internal/contract/json_decode.h"

namespace contract {

util::Result<CreateCategoryRequest> CreateCategoryRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "CreateCategoryRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "CreateCategoryRequest");
  CreateCategoryRequest request;
  fields.Text("name", request.name);
  fields.Text("description", request.description);
  fields.Text("business_type", request.business_type);
  fields.Object("metadata", request.metadata);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<UpdateCategoryRequest> UpdateCategoryRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdateCategoryRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "UpdateCategoryRequest");
  UpdateCategoryRequest request;
  // The target is an optional, unlike in the create request, so that an absent name can be told
  // from an empty one.
  fields.Text("name", request.name);
  fields.Text("description", request.description);
  fields.Text("business_type", request.business_type);
  fields.Object("metadata", request.metadata);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

Json CategoryResponse::ToJson() const {
  return Json{{"id", id},
              {"organization_id", organization_id},
              {"name", name},
              {"description", TextOrNull(description)},
              {"business_type", business_type},
              {"metadata", Json::object()},
              {"created_at", created_at},
              {"updated_at", updated_at}};
}

Json ListCategoriesResponse::ToJson() const {
  // Starting from an array makes an empty page answer []; a default Json would answer null.
  Json items = Json::array();
  for (const CategoryResponse& category : categories) items.push_back(category.ToJson());
  return Json{{"categories", std::move(items)},
              {"total_count", total_count},
              {"page", page},
              {"limit", limit},
              {"total_pages", total_pages}};
}

}  // namespace contract
