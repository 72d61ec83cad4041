#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "internal/db/database.h"
#include "internal/entities/unit.h"
#include "internal/repository/page.h"
#include "internal/util/result.h"

namespace repository {

// Hand-written SQL on "units", always inside one organization. A unit that
// matches no row, to read, change or delete, fails with db::NoRowsError().
class UnitRepository {
 public:
  virtual ~UnitRepository() = default;

  // Inserts the row as given: id and time stamps are the caller's.
  virtual util::Status Create(const entities::Unit& unit) = 0;
  virtual util::Result<entities::Unit> GetByID(const util::Uuid& id,
                                               const util::Uuid& organization_id) = 0;
  // One page, newest first: limit rows after limit × (page − 1). A non-empty
  // search matches a name or abbreviation that contains it in any letter
  // case; its "%" and "_" keep their ILIKE meaning.
  virtual util::Result<Page<entities::Unit>> GetAll(const util::Uuid& organization_id,
                                                    const std::optional<util::Uuid>& outlet_id,
                                                    int page, int limit,
                                                    const std::string& search) = 0;
  // Saves outlet, name, abbreviation, active flag and updated_at by id and organization.
  virtual util::Status Update(const entities::Unit& unit) = 0;
  virtual util::Status Delete(const util::Uuid& id, const util::Uuid& organization_id) = 0;
};

class UnitRepositoryImpl final : public UnitRepository {
 public:
  explicit UnitRepositoryImpl(std::shared_ptr<db::Database> database) : db_(std::move(database)) {}

  util::Status Create(const entities::Unit& unit) override;
  util::Result<entities::Unit> GetByID(const util::Uuid& id,
                                       const util::Uuid& organization_id) override;
  util::Result<Page<entities::Unit>> GetAll(const util::Uuid& organization_id,
                                            const std::optional<util::Uuid>& outlet_id, int page,
                                            int limit, const std::string& search) override;
  util::Status Update(const entities::Unit& unit) override;
  util::Status Delete(const util::Uuid& id, const util::Uuid& organization_id) override;

 private:
  std::shared_ptr<db::Database> db_;
};

// A unit from the columns of a "units" row, each name after prefix; joined
// reads select them as "u_id", "u_name", ... (prefix "u_").
entities::Unit UnitFromRow(const db::Row& row, std::string_view prefix = {});

}  // namespace repository
