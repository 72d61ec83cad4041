#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/db/database.h"
#include "internal/entities/unit.h"
#include "internal/repository/page.h"
#include "internal/util/result.h"

namespace repository {

// The units of one organization; the optional fields narrow the list.
struct UnitFilter {
  util::Uuid organization_id;
  std::optional<util::Uuid> outlet_id;
  // A text within the name or the abbreviation, in any letter case; its "%"
  // and "_" keep their ILIKE meaning.
  std::optional<std::string> search;
};

// Hand-written SQL on "units", always inside one organization. A unit that
// matches no row, to read, change or delete, fails with db::NoRowsError().
class UnitRepository {
 public:
  virtual ~UnitRepository() = default;

  // Inserts the row as given: id and time stamps are the caller's.
  virtual util::Status Create(db::Executor& executor, const entities::Unit& unit) = 0;
  virtual util::Result<entities::Unit> GetByID(db::Executor& executor, const util::Uuid& id,
                                               const util::Uuid& organization_id) = 0;
  // GetByID inside tx, holding the row locked (FOR UPDATE) until tx ends.
  virtual util::Result<entities::Unit> GetByIDForUpdate(db::Executor& tx, const util::Uuid& id,
                                                        const util::Uuid& organization_id) = 0;
  // One page, newest first: limit rows after limit × (page − 1).
  virtual util::Result<Page<entities::Unit>> GetAll(db::Executor& executor,
                                                    const UnitFilter& filter, int page,
                                                    int limit) = 0;
  // Saves outlet, name, abbreviation, active flag and updated_at by id and organization.
  virtual util::Status Update(db::Executor& executor, const entities::Unit& unit) = 0;
  virtual util::Status Delete(db::Executor& executor, const util::Uuid& id,
                              const util::Uuid& organization_id) = 0;
};

class UnitRepositoryImpl final : public UnitRepository {
 public:
  util::Status Create(db::Executor& executor, const entities::Unit& unit) override;
  util::Result<entities::Unit> GetByID(db::Executor& executor, const util::Uuid& id,
                                       const util::Uuid& organization_id) override;
  util::Result<entities::Unit> GetByIDForUpdate(db::Executor& tx, const util::Uuid& id,
                                                const util::Uuid& organization_id) override;
  util::Result<Page<entities::Unit>> GetAll(db::Executor& executor, const UnitFilter& filter,
                                            int page, int limit) override;
  util::Status Update(db::Executor& executor, const entities::Unit& unit) override;
  util::Status Delete(db::Executor& executor, const util::Uuid& id,
                      const util::Uuid& organization_id) override;
};

// A unit from the columns of a "units" row, each name after prefix; joined
// reads select them as "u_id", "u_name", ... (prefix "u_").
entities::Unit UnitFromRow(const db::Row& row, std::string_view prefix = {});

}  // namespace repository
