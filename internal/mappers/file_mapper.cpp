/*
 * Copies a stored file's record into its response and applies updates to it. An update can reach
 * only the public flag and the metadata; names, URL, size and types stay as they were.
 */
#include "internal/mappers/file_mapper.h"

namespace mappers {

models::FileResponse FileEntityToResponse(const entities::File& file) {
  // Designated initializers must follow the declaration order of FileResponse, and a field left
  // out would silently get its default.
  return models::FileResponse{.id = file.id,
                              .organization_id = file.organization_id,
                              .user_id = file.user_id,
                              .file_name = file.file_name,
                              .original_name = file.original_name,
                              .file_url = file.file_url,
                              .file_size = file.file_size,
                              .mime_type = file.mime_type,
                              .file_type = file.file_type,
                              .upload_path = file.upload_path,
                              .is_public = file.is_public,
                              .metadata = file.metadata,
                              .created_at = file.created_at,
                              .updated_at = file.updated_at};
}

void UpdateFileEntityFromRequest(entities::File& file, const models::UpdateFileRequest& request) {
  // Testing for presence rather than truth lets a given false make the file non-public.
  if (request.is_public.has_value()) file.is_public = *request.is_public;
  if (request.metadata.has_value()) file.metadata = *request.metadata;
}

}  // namespace mappers
