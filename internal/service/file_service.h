/*
 * Declares the file operations as an abstract class and the implementation that runs them through
 * a shared file processor. Arguments and answers are contract types, and the implementation does
 * the conversion to and from models.
 */
#pragma once

#include <memory>

#include "internal/contract/file_contract.h"
#include "internal/models/file_model.h"
#include "internal/processor/file_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// Each operation acts inside the caller's organization (the scope) and
// answers the wire record, or an error whose text names the failed step.
class FileService {
 public:
  // Lets an owner destroy any implementation through a FileService pointer.
  virtual ~FileService() = default;

  virtual util::Result<contract::FileResponse> GetFileByID(const util::OrganizationScope& scope,
                                                           const util::Uuid& id) = 0;
  // Takes no id besides the scope, which already holds the organization. Like GetFileByUserID, it
  // answers a list in spite of its singular name.
  virtual util::Result<contract::ListFilesResponse> GetFileByOrganizationID(
      const util::OrganizationScope& scope) = 0;
  virtual util::Result<contract::ListFilesResponse> GetFileByUserID(
      const util::OrganizationScope& scope, const util::Uuid& user_id) = 0;
  virtual util::Result<contract::FileResponse> UpdateFile(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateFileRequest& request) = 0;
  // user_id is separate from the request, so the caller must supply it; a nil one is refused by
  // FileServiceImpl.
  virtual util::Result<contract::FileResponse> UploadFile(
      const util::OrganizationScope& scope, const util::Uuid& user_id,
      const contract::UploadedFile& file, const contract::UploadFileRequest& request) = 0;
};

class FileServiceImpl final : public FileService {
 public:
  // Takes the pointer by value and moves it in, so a caller that hands over its own pointer causes
  // no extra reference count change.
  explicit FileServiceImpl(std::shared_ptr<processor::FileProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<contract::FileResponse> GetFileByID(const util::OrganizationScope& scope,
                                                   const util::Uuid& id) override;
  util::Result<contract::ListFilesResponse> GetFileByOrganizationID(
      const util::OrganizationScope& scope) override;
  util::Result<contract::ListFilesResponse> GetFileByUserID(const util::OrganizationScope& scope,
                                                            const util::Uuid& user_id) override;
  util::Result<contract::FileResponse> UpdateFile(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateFileRequest& request) override;
  util::Result<contract::FileResponse> UploadFile(
      const util::OrganizationScope& scope, const util::Uuid& user_id,
      const contract::UploadedFile& file, const contract::UploadFileRequest& request) override;

 private:
  // Must be non-null, because the methods call through it once their id checks have passed.
  std::shared_ptr<processor::FileProcessor> processor_;
};

}  // namespace service
