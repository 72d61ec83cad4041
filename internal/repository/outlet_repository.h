#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/outlet.h"
#include "internal/repository/page.h"
#include "internal/util/result.h"

namespace repository {

// Optional narrowing of an organization's outlets.
struct OutletSearch {
  std::optional<std::string> name_contains;  // any letter case
  std::optional<bool> is_active;
};

class OutletRepository {
 public:
  virtual ~OutletRepository() = default;

  // Inserts the row; a nil id gets a fresh UUID; an empty currency, a zero tax
  // rate and a false active flag take the column defaults.
  virtual util::Status Create(entities::Outlet& outlet) = 0;
  virtual util::Status Create(db::Executor& tx, entities::Outlet& outlet) = 0;
  virtual util::Result<entities::Outlet> GetByID(const util::Uuid& id) = 0;
  virtual util::Result<std::vector<entities::Outlet>> GetByOrganizationID(
      const util::Uuid& organization_id) = 0;
  virtual util::Result<Page<entities::Outlet>> GetByOrganizationIDWithPagination(
      const util::Uuid& organization_id, int limit, std::int64_t offset) = 0;
  // As GetByOrganizationIDWithPagination, narrowed by search.
  virtual util::Result<Page<entities::Outlet>> SearchByOrganization(
      const util::Uuid& organization_id, const OutletSearch& search, int limit,
      std::int64_t offset) = 0;
  // Whole-row save by id; sets updated_at.
  virtual util::Status Update(entities::Outlet& outlet) = 0;
  virtual util::Status Delete(const util::Uuid& id) = 0;
  virtual util::Status UpdateActiveStatus(const util::Uuid& id, bool is_active) = 0;
  virtual util::Result<Page<entities::Outlet>> List(const db::Filters& filters, int limit,
                                                    std::int64_t offset) = 0;
  virtual util::Result<std::int64_t> Count(const db::Filters& filters) = 0;
};

class OutletRepositoryImpl final : public OutletRepository {
 public:
  explicit OutletRepositoryImpl(std::shared_ptr<db::Database> database)
      : db_(std::move(database)) {}

  util::Status Create(entities::Outlet& outlet) override;
  util::Status Create(db::Executor& tx, entities::Outlet& outlet) override;
  util::Result<entities::Outlet> GetByID(const util::Uuid& id) override;
  util::Result<std::vector<entities::Outlet>> GetByOrganizationID(
      const util::Uuid& organization_id) override;
  util::Result<Page<entities::Outlet>> GetByOrganizationIDWithPagination(
      const util::Uuid& organization_id, int limit, std::int64_t offset) override;
  util::Result<Page<entities::Outlet>> SearchByOrganization(const util::Uuid& organization_id,
                                                            const OutletSearch& search, int limit,
                                                            std::int64_t offset) override;
  util::Status Update(entities::Outlet& outlet) override;
  util::Status Delete(const util::Uuid& id) override;
  util::Status UpdateActiveStatus(const util::Uuid& id, bool is_active) override;
  util::Result<Page<entities::Outlet>> List(const db::Filters& filters, int limit,
                                            std::int64_t offset) override;
  util::Result<std::int64_t> Count(const db::Filters& filters) override;

 private:
  std::shared_ptr<db::Database> db_;
};

// All outlets of an organization; also loads the relation for the organization repository.
util::Result<std::vector<entities::Outlet>> SelectOutletsOfOrganization(
    db::Executor& executor, const util::Uuid& organization_id);

}  // namespace repository
