/*
 * Guards the file processor with nil id checks, converts requests and answers, and puts the name
 * of the failed step on processor errors. A call runs in a fixed order: check the ids, call the
 * processor, wrap its error or convert its record. A nil id found by a check ends the call before
 * the processor is reached.
 */
#include "internal/service/file_service.h"

#include "internal/transformer/file_transformer.h"

namespace service {

util::Result<contract::FileResponse> FileServiceImpl::GetFileByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  // This error is returned bare, without the "failed to get file" prefix, which marks failures
  // that came from the processor.
  if (id.IsNil()) return util::Error("invalid file ID");
  util::Result<models::FileResponse> file = processor_->GetFileByID(scope, id);
  if (!file.ok()) return file.error().Wrap("failed to get file");
  return transformer::FileModelToContract(*file);
}

util::Result<contract::ListFilesResponse> FileServiceImpl::GetFileByOrganizationID(
    const util::OrganizationScope& scope) {
  // The organization id is the whole search key here, so it is taken from the scope and checked
  // like an argument.
  if (scope.organization_id().IsNil()) return util::Error("invalid organization ID");
  util::Result<models::ListFilesResponse> files = processor_->GetFileByOrganizationID(scope);
  if (!files.ok()) return files.error().Wrap("failed to get files by organization");
  return transformer::ListFilesResponseToContract(*files);
}

util::Result<contract::ListFilesResponse> FileServiceImpl::GetFileByUserID(
    const util::OrganizationScope& scope, const util::Uuid& user_id) {
  if (user_id.IsNil()) return util::Error("invalid user ID");
  util::Result<models::ListFilesResponse> files = processor_->GetFileByUserID(scope, user_id);
  if (!files.ok()) return files.error().Wrap("failed to get files by user");
  return transformer::ListFilesResponseToContract(*files);
}

util::Result<contract::FileResponse> FileServiceImpl::UpdateFile(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const contract::UpdateFileRequest& request) {
  // Checked before the request is converted, so a nil id costs no further work.
  if (id.IsNil()) return util::Error("invalid file ID");
  util::Result<models::FileResponse> file =
      processor_->UpdateFile(scope, id, transformer::UpdateFileRequestToModel(request));
  if (!file.ok()) return file.error().Wrap("failed to update file");
  return transformer::FileModelToContract(*file);
}

util::Result<contract::FileResponse> FileServiceImpl::UploadFile(
    const util::OrganizationScope& scope, const util::Uuid& user_id,
    const contract::UploadedFile& file, const contract::UploadFileRequest& request) {
  // The organization is tested before the user, so when both are nil the answer is "organization
  // ID is required".
  if (scope.organization_id().IsNil()) return util::Error("organization ID is required");
  if (user_id.IsNil()) return util::Error("user ID is required");
  // The file and the request that describes it are converted separately and reach the processor as
  // two models.
  util::Result<models::FileResponse> uploaded =
      processor_->UploadFile(scope, user_id, transformer::UploadedFileToModel(file),
                             transformer::UploadFileRequestToModel(request));
  if (!uploaded.ok()) return uploaded.error().Wrap("failed to upload file");
  return transformer::FileModelToContract(*uploaded);
}

}  // namespace service
