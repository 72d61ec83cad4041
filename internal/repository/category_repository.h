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
  // The organization's category inside tx, holding a share lock on the row
  // until tx ends, so it cannot be deleted while a product is filed under it.
  // Another organization's row is neither locked nor found.
  virtual util::Result<entities::Category> GetByIDForShare(db::Executor& tx,
                                                           const util::Uuid& organization_id,
                                                           const util::Uuid& id) = 0;
  // The organization's category inside tx, holding the row lock until tx
  // ends, so no product can be filed under it meanwhile. Another
  // organization's row is neither locked nor found.
  virtual util::Result<entities::Category> GetByIDForUpdate(db::Executor& tx,
                                                            const util::Uuid& organization_id,
                                                            const util::Uuid& id) = 0;
  // The number of products filed under the category.
  virtual util::Result<std::int64_t> CountProducts(db::Executor& tx, const util::Uuid& id) = 0;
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
  virtual util::Status Delete(db::Executor& tx, const util::Uuid& id) = 0;
  // Filters: "organization_id", "business_type" and "search" (name or
  // description, any letter case).
  virtual util::Result<Page<entities::Category>> List(const db::Filters& filters, int limit,
                                                      std::int64_t offset) = 0;
  virtual util::Result<std::int64_t> Count(const db::Filters& filters) = 0;
};

class CategoryRepositoryImpl final : public CategoryRepository {
 public:
  explicit CategoryRepositoryImpl(std::shared_ptr<db::Database> database)
      : db_(std::move(database)) {}

  util::Status Create(entities::Category& category) override;
  util::Result<entities::Category> GetByID(const util::Uuid& id) override;
  util::Result<entities::Category> GetByIDForShare(db::Executor& tx,
                                                   const util::Uuid& organization_id,
                                                   const util::Uuid& id) override;
  util::Result<entities::Category> GetByIDForUpdate(db::Executor& tx,
                                                    const util::Uuid& organization_id,
                                                    const util::Uuid& id) override;
  util::Result<std::int64_t> CountProducts(db::Executor& tx, const util::Uuid& id) override;
  util::Result<std::vector<entities::Category>> GetByOrganization(
      const util::Uuid& organization_id) override;
  util::Result<std::vector<entities::Category>> GetByBusinessType(
      const std::string& business_type) override;
  util::Result<entities::Category> GetByName(const util::Uuid& organization_id,
                                             const std::string& name) override;
  util::Result<bool> ExistsByName(const util::Uuid& organization_id, const std::string& name,
                                  const std::optional<util::Uuid>& exclude_id) override;
  util::Status Update(entities::Category& category) override;
  util::Status Delete(const util::Uuid& id) override;
  util::Status Delete(db::Executor& tx, const util::Uuid& id) override;
  util::Result<Page<entities::Category>> List(const db::Filters& filters, int limit,
                                              std::int64_t offset) override;
  util::Result<std::int64_t> Count(const db::Filters& filters) override;

 private:
  std::shared_ptr<db::Database> db_;
};

// The categories with the given ids in one statement; also loads the
// relation for the product repository.
util::Result<std::vector<entities::Category>> SelectCategoriesByIDs(
    db::Executor& executor, const std::vector<util::Uuid>& ids);

}  // namespace repository
