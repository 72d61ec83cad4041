#pragma once

#include <memory>

#include "internal/client/file_client.h"
#include "internal/db/database.h"
#include "internal/models/file_model.h"
#include "internal/repository/file_repository.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace processor {

// The largest file an upload takes: 10 MiB.
inline constexpr std::size_t kMaxUploadBytes = 10 * 1024 * 1024;

// The rules of uploaded files. Each operation acts in the caller's
// organization (the scope); a file of another organization is treated as missing.
class FileProcessor {
 public:
  virtual ~FileProcessor() = default;

  virtual util::Result<models::FileResponse> GetFileByID(const util::OrganizationScope& scope,
                                                         const util::Uuid& id) = 0;
  virtual util::Result<models::ListFilesResponse> GetFileByOrganizationID(
      const util::OrganizationScope& scope) = 0;
  virtual util::Result<models::ListFilesResponse> GetFileByUserID(
      const util::OrganizationScope& scope, const util::Uuid& user_id) = 0;
  virtual util::Result<models::FileResponse> UpdateFile(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::UpdateFileRequest& request) = 0;
  // Stores the row first, so its unique name claims the object's key, then
  // the object; when the store fails the row is deleted again.
  virtual util::Result<models::FileResponse> UploadFile(
      const util::OrganizationScope& scope, const util::Uuid& user_id,
      const models::FileUpload& file, const models::UploadFileRequest& request) = 0;
};

class FileProcessorImpl final : public FileProcessor {
 public:
  FileProcessorImpl(std::shared_ptr<db::Database> db,
                    std::shared_ptr<repository::FileRepository> files,
                    std::shared_ptr<client::FileClient> storage,
                    std::shared_ptr<const util::Clock> clock)
      : db_(std::move(db)),
        files_(std::move(files)),
        storage_(std::move(storage)),
        clock_(std::move(clock)) {}

  util::Result<models::FileResponse> GetFileByID(const util::OrganizationScope& scope,
                                                 const util::Uuid& id) override;
  util::Result<models::ListFilesResponse> GetFileByOrganizationID(
      const util::OrganizationScope& scope) override;
  util::Result<models::ListFilesResponse> GetFileByUserID(const util::OrganizationScope& scope,
                                                          const util::Uuid& user_id) override;
  util::Result<models::FileResponse> UpdateFile(const util::OrganizationScope& scope,
                                                const util::Uuid& id,
                                                const models::UpdateFileRequest& request) override;
  util::Result<models::FileResponse> UploadFile(const util::OrganizationScope& scope,
                                                const util::Uuid& user_id,
                                                const models::FileUpload& file,
                                                const models::UploadFileRequest& request) override;

 private:
  // Inserts the row under its name, or under the name with a time suffix
  // while the name is taken.
  util::Status InsertUnderFreeName(const util::OrganizationScope& scope, entities::File& file);

  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::FileRepository> files_;
  std::shared_ptr<client::FileClient> storage_;
  std::shared_ptr<const util::Clock> clock_;
};

}  // namespace processor
