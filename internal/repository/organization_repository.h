#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/organization.h"
#include "internal/repository/page.h"
#include "internal/util/clock.h"
#include "internal/util/result.h"

namespace repository {

// The optional fields narrow the list by equality, and a caller names only
// those it narrows by.
struct OrganizationFilter {
  std::optional<std::string> name = std::nullopt;  // the exact name
  std::optional<std::string> plan_type = std::nullopt;
};

// Organizations are the tenants themselves: their readers are the open
// sign-up (which has no organization yet), the superadmin's administration
// of every organization and a caller reading its own. So no operation here
// takes a caller scope: each names the organization by its id, on purpose.
class OrganizationRepository {
 public:
  virtual ~OrganizationRepository() = default;

  // Inserts the row; a nil id gets a fresh UUID and the time stamps are set.
  virtual util::Status Create(db::Executor& executor, entities::Organization& organization) = 0;
  virtual util::Result<entities::Organization> GetByID(db::Executor& executor,
                                                       const util::Uuid& id) = 0;
  // GetByID inside tx, holding the row locked (FOR UPDATE) until tx ends.
  virtual util::Result<entities::Organization> GetByIDForUpdate(db::Executor& tx,
                                                                const util::Uuid& id) = 0;
  virtual util::Result<entities::Organization> GetWithOutlets(db::Executor& executor,
                                                              const util::Uuid& id) = 0;
  virtual util::Result<std::vector<entities::Organization>> GetByPlanType(
      db::Executor& executor, const std::string& plan_type) = 0;
  virtual util::Status UpdatePlanType(db::Executor& executor, const util::Uuid& id,
                                      const std::string& plan_type) = 0;
  // Whole-row save by id; sets updated_at.
  virtual util::Status Update(db::Executor& executor, entities::Organization& organization) = 0;
  virtual util::Status Delete(db::Executor& executor, const util::Uuid& id) = 0;
  virtual util::Result<Page<entities::Organization>> List(db::Executor& executor,
                                                          const OrganizationFilter& filter,
                                                          int limit, std::int64_t offset) = 0;
  virtual util::Result<std::int64_t> Count(db::Executor& executor,
                                           const OrganizationFilter& filter) = 0;
  virtual util::Result<entities::Organization> GetByEmail(db::Executor& executor,
                                                          const std::string& email) = 0;
};

class OrganizationRepositoryImpl final : public OrganizationRepository {
 public:
  explicit OrganizationRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, entities::Organization& organization) override;
  util::Result<entities::Organization> GetByID(db::Executor& executor,
                                               const util::Uuid& id) override;
  util::Result<entities::Organization> GetByIDForUpdate(db::Executor& tx,
                                                        const util::Uuid& id) override;
  util::Result<entities::Organization> GetWithOutlets(db::Executor& executor,
                                                      const util::Uuid& id) override;
  util::Result<std::vector<entities::Organization>> GetByPlanType(
      db::Executor& executor, const std::string& plan_type) override;
  util::Status UpdatePlanType(db::Executor& executor, const util::Uuid& id,
                              const std::string& plan_type) override;
  util::Status Update(db::Executor& executor, entities::Organization& organization) override;
  util::Status Delete(db::Executor& executor, const util::Uuid& id) override;
  util::Result<Page<entities::Organization>> List(db::Executor& executor,
                                                  const OrganizationFilter& filter, int limit,
                                                  std::int64_t offset) override;
  util::Result<std::int64_t> Count(db::Executor& executor,
                                   const OrganizationFilter& filter) override;
  util::Result<entities::Organization> GetByEmail(db::Executor& executor,
                                                  const std::string& email) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

}  // namespace repository
