#include "internal/transformer/file_transformer.h"

#include "internal/util/time_util.h"

namespace transformer {

models::FileUpload UploadedFileToModel(const contract::UploadedFile& file) {
  return models::FileUpload{.original_name = file.original_name,
                            .content_type = file.content_type,
                            .content = file.content};
}

models::UploadFileRequest UploadFileRequestToModel(const contract::UploadFileRequest& request) {
  return models::UploadFileRequest{
      .file_type = request.file_type, .is_public = request.is_public, .metadata = request.metadata};
}

models::UpdateFileRequest UpdateFileRequestToModel(const contract::UpdateFileRequest& request) {
  return models::UpdateFileRequest{.is_public = request.is_public, .metadata = request.metadata};
}

contract::FileResponse FileModelToContract(const models::FileResponse& file) {
  return contract::FileResponse{.id = file.id.ToString(),
                                .organization_id = file.organization_id.ToString(),
                                .user_id = file.user_id.ToString(),
                                .file_name = file.file_name,
                                .original_name = file.original_name,
                                .file_url = file.file_url,
                                .file_size = file.file_size,
                                .mime_type = file.mime_type,
                                .file_type = file.file_type,
                                .upload_path = file.upload_path,
                                .is_public = file.is_public,
                                .metadata = file.metadata,
                                .created_at = util::FormatRfc3339(file.created_at),
                                .updated_at = util::FormatRfc3339(file.updated_at)};
}

contract::ListFilesResponse ListFilesResponseToContract(const models::ListFilesResponse& list) {
  contract::ListFilesResponse answer;
  for (const models::FileResponse& file : list.files) {
    answer.files.push_back(FileModelToContract(file));
  }
  answer.total_count = static_cast<std::int64_t>(answer.files.size());
  answer.limit = answer.total_count;
  return answer;
}

}  // namespace transformer
