/*
 * Decodes the body that changes a stored file's settings and builds the JSON for one file or a
 * list of them. The body is parsed first, then both fields are read through one decoder whose
 * status is checked at the end, so a partly decoded request is not returned.
 */
#include "internal/contract/file_contract.h"

#include "internal/contract/json_decode.h"

namespace contract {

util::Result<UpdateFileRequest> UpdateFileRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdateFileRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "UpdateFileRequest");
  UpdateFileRequest request;
  // A read that fails only records its error, so the metadata read below still runs.
  fields.Bool("is_public", request.is_public);
  fields.Object("metadata", request.metadata);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

Json FileResponse::ToJson() const {
  Json file{{"id", id},
            {"organization_id", organization_id},
            {"user_id", user_id},
            {"file_name", file_name},
            {"original_name", original_name},
            {"file_url", file_url},
            {"file_size", file_size},
            {"mime_type", mime_type},
            {"file_type", file_type},
            {"upload_path", upload_path},
            {"is_public", is_public}};
  if (metadata.has_value()) file["metadata"] = *metadata;
  file["created_at"] = created_at;
  file["updated_at"] = updated_at;
  return file;
}

Json ListFilesResponse::ToJson() const {
  // Started as an array so that an empty list is written as [] and not as null.
  Json items = Json::array();
  for (const FileResponse& file : files) items.push_back(file.ToJson());
  return Json{{"files", std::move(items)},
              {"total_count", total_count},
              {"page", page},
              {"limit", limit},
              {"total_pages", total_pages}};
}

}  // namespace contract
