#pragma once

#include <memory>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/organization.h"
#include "internal/repository/page.h"
#include "internal/util/result.h"

namespace repository {

class OrganizationRepository {
 public:
  virtual ~OrganizationRepository() = default;

  // Inserts the row; a nil id gets a fresh UUID and the time stamps are set.
  virtual util::Status Create(entities::Organization& organization) = 0;
  virtual util::Status Create(db::Executor& tx, entities::Organization& organization) = 0;
  virtual util::Result<entities::Organization> GetByID(const util::Uuid& id) = 0;
  virtual util::Result<entities::Organization> GetWithOutlets(const util::Uuid& id) = 0;
  virtual util::Result<std::vector<entities::Organization>> GetByPlanType(
      const std::string& plan_type) = 0;
  virtual util::Status UpdatePlanType(const util::Uuid& id, const std::string& plan_type) = 0;
  // Whole-row save by id; sets updated_at.
  virtual util::Status Update(entities::Organization& organization) = 0;
  virtual util::Status Delete(const util::Uuid& id) = 0;
  virtual util::Result<Page<entities::Organization>> List(const db::Filters& filters, int limit,
                                                          std::int64_t offset) = 0;
  virtual util::Result<std::int64_t> Count(const db::Filters& filters) = 0;
  virtual util::Result<entities::Organization> GetByEmail(const std::string& email) = 0;
};

class OrganizationRepositoryImpl final : public OrganizationRepository {
 public:
  explicit OrganizationRepositoryImpl(std::shared_ptr<db::Database> database)
      : db_(std::move(database)) {}

  util::Status Create(entities::Organization& organization) override;
  util::Status Create(db::Executor& tx, entities::Organization& organization) override;
  util::Result<entities::Organization> GetByID(const util::Uuid& id) override;
  util::Result<entities::Organization> GetWithOutlets(const util::Uuid& id) override;
  util::Result<std::vector<entities::Organization>> GetByPlanType(
      const std::string& plan_type) override;
  util::Status UpdatePlanType(const util::Uuid& id, const std::string& plan_type) override;
  util::Status Update(entities::Organization& organization) override;
  util::Status Delete(const util::Uuid& id) override;
  util::Result<Page<entities::Organization>> List(const db::Filters& filters, int limit,
                                                  std::int64_t offset) override;
  util::Result<std::int64_t> Count(const db::Filters& filters) override;
  util::Result<entities::Organization> GetByEmail(const std::string& email) override;

 private:
  std::shared_ptr<db::Database> db_;
};

}  // namespace repository
