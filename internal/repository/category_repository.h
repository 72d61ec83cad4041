#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/category.h"
#include "internal/repository/page.h"
#include "internal/repository/query.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// The categories a list matches, within the scope it is listed in.
struct CategoryFilter {
  std::optional<std::string> business_type;
  // Matches anywhere in the name or the description, any letter case; its %
  // and _ keep their pattern meaning.
  std::optional<std::string> search;
};

// Every operation runs on the executor it is given (the pool or an open
// transaction), inside the caller's organization (the scope): another
// organization's row is not found, and a created or saved row is the scope's.
// Single-row reads fail with "record not found"; a second category with the
// same name in one organization fails with a unique-violation error.
class CategoryRepository {
 public:
  virtual ~CategoryRepository() = default;

  // Inserts the row as the scope's; a nil id gets a fresh UUID.
  virtual util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::Category& category) = 0;
  virtual util::Result<entities::Category> GetByID(db::Executor& executor,
                                                   const util::OrganizationScope& scope,
                                                   const util::Uuid& id) = 0;
  // The lock every writer of a product filed under the category takes inside
  // its transaction before writing it: a share lock on the category row until
  // tx ends, so the category cannot be deleted meanwhile (the delete locks it
  // FOR UPDATE, counts the products, deletes). "record not found" when the
  // scope has no such category.
  virtual util::Status ShareLockCategory(db::Executor& tx, const util::OrganizationScope& scope,
                                         const util::Uuid& id) = 0;
  // GetByID inside tx, holding the row lock until tx ends, so no product can
  // be filed under it meanwhile.
  virtual util::Result<entities::Category> GetByIDForUpdate(db::Executor& tx,
                                                            const util::OrganizationScope& scope,
                                                            const util::Uuid& id) = 0;
  // The number of the scope's products filed under the category.
  virtual util::Result<std::int64_t> CountProducts(db::Executor& executor,
                                                   const util::OrganizationScope& scope,
                                                   const util::Uuid& id) = 0;
  // True when another category of the scope (not exclude_id) has the name.
  virtual util::Result<bool> ExistsByName(db::Executor& executor,
                                          const util::OrganizationScope& scope,
                                          const std::string& name,
                                          const std::optional<util::Uuid>& exclude_id) = 0;
  // Whole-row save by category.id within the scope; sets updated_at.
  // "record not found" when the scope has no such row.
  virtual util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::Category& category) = 0;
  // "record not found" when the scope has no such row.
  virtual util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                              const util::Uuid& id) = 0;
  virtual util::Result<Page<entities::Category>> List(db::Executor& executor,
                                                      const util::OrganizationScope& scope,
                                                      const CategoryFilter& filter, int limit,
                                                      std::int64_t offset) = 0;
};

class CategoryRepositoryImpl final : public CategoryRepository {
 public:
  explicit CategoryRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::Category& category) override;
  util::Result<entities::Category> GetByID(db::Executor& executor,
                                           const util::OrganizationScope& scope,
                                           const util::Uuid& id) override;
  util::Status ShareLockCategory(db::Executor& tx, const util::OrganizationScope& scope,
                                 const util::Uuid& id) override;
  util::Result<entities::Category> GetByIDForUpdate(db::Executor& tx,
                                                    const util::OrganizationScope& scope,
                                                    const util::Uuid& id) override;
  util::Result<std::int64_t> CountProducts(db::Executor& executor,
                                           const util::OrganizationScope& scope,
                                           const util::Uuid& id) override;
  util::Result<bool> ExistsByName(db::Executor& executor, const util::OrganizationScope& scope,
                                  const std::string& name,
                                  const std::optional<util::Uuid>& exclude_id) override;
  util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::Category& category) override;
  util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                      const util::Uuid& id) override;
  util::Result<Page<entities::Category>> List(db::Executor& executor,
                                              const util::OrganizationScope& scope,
                                              const CategoryFilter& filter, int limit,
                                              std::int64_t offset) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

// The read of the scope's categories with the given ids, and the mapping of
// its rows: the product repository loads the relation with them.
Query CategoriesByIDs(const util::OrganizationScope& scope, const std::vector<util::Uuid>& ids);
// The category of the scope's product product_id (no row when either is not
// there), found through the product's row itself: for a read sent beside the
// product's own.
Query CategoryOfProduct(const util::OrganizationScope& scope, const util::Uuid& product_id);
std::vector<entities::Category> CategoryRows(const db::Rows& rows);

}  // namespace repository
