#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/db/database.h"
#include "internal/entities/unit.h"
#include "internal/repository/page.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// What narrows the list of the scope's units.
struct UnitFilter {
  std::optional<util::Uuid> outlet_id;
  // A text within the name or the abbreviation, in any letter case; its "%"
  // and "_" keep their ILIKE meaning.
  std::optional<std::string> search;
};

// Hand-written SQL on "units", always inside the scope's organization: inserts
// and saves write and match the scope's, never the entity's. A unit that
// matches no row, to read, change or delete, fails with db::NoRowsError().
class UnitRepository {
 public:
  virtual ~UnitRepository() = default;

  // Inserts the row as given (id and time stamps are the caller's), in the scope.
  virtual util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                              const entities::Unit& unit) = 0;
  virtual util::Result<entities::Unit> GetByID(db::Executor& executor,
                                               const util::OrganizationScope& scope,
                                               const util::Uuid& id) = 0;
  // GetByID inside tx, holding the row locked (FOR UPDATE) until tx ends.
  virtual util::Result<entities::Unit> GetByIDForUpdate(db::Executor& tx,
                                                        const util::OrganizationScope& scope,
                                                        const util::Uuid& id) = 0;
  // One page, newest first: limit rows after limit × (page − 1).
  virtual util::Result<Page<entities::Unit>> GetAll(db::Executor& executor,
                                                    const util::OrganizationScope& scope,
                                                    const UnitFilter& filter, int page,
                                                    int limit) = 0;
  // Saves outlet, name, abbreviation, active flag and updated_at by id in the scope.
  virtual util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                              const entities::Unit& unit) = 0;
  virtual util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                              const util::Uuid& id) = 0;
};

class UnitRepositoryImpl final : public UnitRepository {
 public:
  util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                      const entities::Unit& unit) override;
  util::Result<entities::Unit> GetByID(db::Executor& executor, const util::OrganizationScope& scope,
                                       const util::Uuid& id) override;
  util::Result<entities::Unit> GetByIDForUpdate(db::Executor& tx,
                                                const util::OrganizationScope& scope,
                                                const util::Uuid& id) override;
  util::Result<Page<entities::Unit>> GetAll(db::Executor& executor,
                                            const util::OrganizationScope& scope,
                                            const UnitFilter& filter, int page, int limit) override;
  util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                      const entities::Unit& unit) override;
  util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                      const util::Uuid& id) override;
};

// A unit from the columns of a "units" row, each name after prefix; joined
// reads select them as "u_id", "u_name", ... (prefix "u_").
entities::Unit UnitFromRow(const db::Row& row, std::string_view prefix = {});

}  // namespace repository
