#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/outlet.h"
#include "internal/repository/order_repository.h"
#include "internal/repository/page.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// The optional fields narrow the list of the scope's outlets, and a caller
// names only those it narrows by.
struct OutletFilter {
  // Part of the name in any letter case; "%" and "_" are taken literally.
  std::optional<std::string> search = std::nullopt;
  std::optional<bool> is_active = std::nullopt;
};

// Every operation acts inside the caller's organization (the scope): an
// outlet of another organization is not found, and inserts and saves write the
// scope's organization, never one the outlet record carries. Only ExistsInAnyOrganization
// looks past it, and answers no more than whether the id is taken, so that a
// caller can tell a foreign outlet from an unknown one.
class OutletRepository {
 public:
  virtual ~OutletRepository() = default;

  // Inserts the row; a nil id gets a fresh UUID; an empty currency, a zero tax
  // rate and a false active flag take the column defaults.
  virtual util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::Outlet& outlet) = 0;
  virtual util::Result<entities::Outlet> GetByID(db::Executor& executor,
                                                 const util::OrganizationScope& scope,
                                                 const util::Uuid& id) = 0;
  // GetByID inside tx, holding the row locked (FOR UPDATE) until tx ends.
  virtual util::Result<entities::Outlet> GetByIDForUpdate(db::Executor& tx,
                                                          const util::OrganizationScope& scope,
                                                          const util::Uuid& id) = 0;
  virtual util::Result<bool> ExistsInAnyOrganization(db::Executor& executor,
                                                     const util::Uuid& id) = 0;
  // The outlet with its orders, each with the relations the order reads load.
  virtual util::Result<OutletWithOrders> GetWithOrders(db::Executor& executor,
                                                       const util::OrganizationScope& scope,
                                                       const util::Uuid& id) = 0;
  virtual util::Result<std::vector<entities::Outlet>> GetByOrganizationID(
      db::Executor& executor, const util::OrganizationScope& scope) = 0;
  // Whole-row save by id inside the scope; sets updated_at. "record not found" when the row is
  // gone.
  virtual util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::Outlet& outlet) = 0;
  virtual util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                              const util::Uuid& id) = 0;
  virtual util::Status UpdateActiveStatus(db::Executor& executor,
                                          const util::OrganizationScope& scope,
                                          const util::Uuid& id, bool is_active) = 0;
  virtual util::Result<Page<entities::Outlet>> List(db::Executor& executor,
                                                    const util::OrganizationScope& scope,
                                                    const OutletFilter& filter, int limit,
                                                    std::int64_t offset) = 0;
  virtual util::Result<std::int64_t> Count(db::Executor& executor,
                                           const util::OrganizationScope& scope,
                                           const OutletFilter& filter) = 0;
};

class OutletRepositoryImpl final : public OutletRepository {
 public:
  explicit OutletRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::Outlet& outlet) override;
  util::Result<entities::Outlet> GetByID(db::Executor& executor,
                                         const util::OrganizationScope& scope,
                                         const util::Uuid& id) override;
  util::Result<entities::Outlet> GetByIDForUpdate(db::Executor& tx,
                                                  const util::OrganizationScope& scope,
                                                  const util::Uuid& id) override;
  util::Result<bool> ExistsInAnyOrganization(db::Executor& executor, const util::Uuid& id) override;
  util::Result<OutletWithOrders> GetWithOrders(db::Executor& executor,
                                               const util::OrganizationScope& scope,
                                               const util::Uuid& id) override;
  util::Result<std::vector<entities::Outlet>> GetByOrganizationID(
      db::Executor& executor, const util::OrganizationScope& scope) override;
  util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::Outlet& outlet) override;
  util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                      const util::Uuid& id) override;
  util::Status UpdateActiveStatus(db::Executor& executor, const util::OrganizationScope& scope,
                                  const util::Uuid& id, bool is_active) override;
  util::Result<Page<entities::Outlet>> List(db::Executor& executor,
                                            const util::OrganizationScope& scope,
                                            const OutletFilter& filter, int limit,
                                            std::int64_t offset) override;
  util::Result<std::int64_t> Count(db::Executor& executor, const util::OrganizationScope& scope,
                                   const OutletFilter& filter) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

// All outlets of the scope; also loads the relation for the organization repository.
util::Result<std::vector<entities::Outlet>> SelectOutletsOfOrganization(
    db::Executor& executor, const util::OrganizationScope& scope);

}  // namespace repository
