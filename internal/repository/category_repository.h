#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/category.h"
#include "internal/repository/page.h"
#include "internal/util/result.h"

namespace repository {

// Single-row reads fail with "record not found"; a second category with the
// same name in one organization fails with a unique-violation error.
class CategoryRepository {
 public:
  virtual ~CategoryRepository() = default;

  // Inserts the row; a nil id gets a fresh UUID.
  virtual util::Status Create(entities::Category& category) = 0;
  virtual util::Result<entities::Category> GetByID(const util::Uuid& id) = 0;
  // GetByID inside tx, holding a share lock on the row until tx ends, so the
  // category cannot be deleted while a product is filed under it.
  virtual util::Result<entities::Category> GetByIDForShare(db::Executor& tx,
                                                           const util::Uuid& id) = 0;
  virtual util::Result<std::vector<entities::Category>> GetByOrganization(
      const util::Uuid& organization_id) = 0;
  virtual util::Result<std::vector<entities::Category>> GetByBusinessType(
      const std::string& business_type) = 0;
  virtual util::Result<entities::Category> GetByName(const util::Uuid& organization_id,
                                                     const std::string& name) = 0;
  virtual util::Result<bool> ExistsByName(const util::Uuid& organization_id,
                                          const std::string& name,
                                          const std::optional<util::Uuid>& exclude_id) = 0;
  // Whole-row save by id; sets updated_at.
  virtual util::Status Update(entities::Category& category) = 0;
  virtual util::Status Delete(const util::Uuid& id) = 0;
  // Filters: "organization_id", "business_type" and "search" (name or
  // description, any letter case).
  virtual util::Result<Page<entities::Category>> List(const db::Filters& filters, int limit,
                                                      std::int64_t offset) = 0;
  virtual util::Result<std::int64_t> Count(const db::Filters& filters) = 0;
};

}  // namespace repository
