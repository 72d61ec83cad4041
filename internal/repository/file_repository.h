#pragma once

#include <memory>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/file.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// The most records one list answers: the newest ones. An organization with
// years of uploads would otherwise make one answer of unbounded size.
inline constexpr int kMaxListedFiles = 1000;

// Every operation runs on the executor it is given, inside the caller's
// organization (the scope): another organization's row is not found, and a
// created or saved row is the scope's. Single-row reads fail with "record not
// found"; a second row with a taken file_name fails with a unique-violation error.
class FileRepository {
 public:
  virtual ~FileRepository() = default;

  // Inserts the row as the scope's with a fresh id and the clock's time.
  virtual util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::File& file) = 0;
  // "record not found" when the scope has no such row.
  virtual util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                              const util::Uuid& id) = 0;
  virtual util::Result<entities::File> GetByID(db::Executor& executor,
                                               const util::OrganizationScope& scope,
                                               const util::Uuid& id) = 0;
  // GetByID inside tx, holding the row locked until tx ends.
  virtual util::Result<entities::File> GetByIDForUpdate(db::Executor& tx,
                                                        const util::OrganizationScope& scope,
                                                        const util::Uuid& id) = 0;
  // The scope's newest kMaxListedFiles rows, newest first.
  virtual util::Result<std::vector<entities::File>> GetByOrganizationID(
      db::Executor& executor, const util::OrganizationScope& scope) = 0;
  // The same, of one uploader.
  virtual util::Result<std::vector<entities::File>> GetByUserID(
      db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& user_id) = 0;
  // Saves is_public and metadata by file.id within the scope; sets updated_at.
  virtual util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::File& file) = 0;
};

class FileRepositoryImpl final : public FileRepository {
 public:
  explicit FileRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::File& file) override;
  util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                      const util::Uuid& id) override;
  util::Result<entities::File> GetByID(db::Executor& executor, const util::OrganizationScope& scope,
                                       const util::Uuid& id) override;
  util::Result<entities::File> GetByIDForUpdate(db::Executor& tx,
                                                const util::OrganizationScope& scope,
                                                const util::Uuid& id) override;
  util::Result<std::vector<entities::File>> GetByOrganizationID(
      db::Executor& executor, const util::OrganizationScope& scope) override;
  util::Result<std::vector<entities::File>> GetByUserID(db::Executor& executor,
                                                        const util::OrganizationScope& scope,
                                                        const util::Uuid& user_id) override;
  util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::File& file) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

}  // namespace repository
