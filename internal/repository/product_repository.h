#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/product.h"
#include "internal/repository/page.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// Whether rows of other tables still name a product.
struct ProductRelations {
  bool has_inventory = false;
  bool has_order_items = false;
};

// The products a list matches, within the scope it is listed in.
struct ProductFilter {
  std::optional<util::Uuid> category_id;
  std::optional<std::string> business_type;
  std::optional<bool> is_active;
  // Matches anywhere in the name, description or SKU, any letter case; its %
  // and _ keep their pattern meaning.
  std::optional<std::string> search;
  // Inclusive bounds.
  std::optional<util::Money> price_min;
  std::optional<util::Money> price_max;
};

// Every operation runs on the executor it is given (the pool or an open
// transaction), inside the caller's organization (the scope): another
// organization's row is not found, and a created or saved row is the scope's.
// Single-row reads fail with "record not found"; a second product with the
// same name, or the same non-empty SKU, in one organization fails with a
// unique-violation error.
class ProductRepository {
 public:
  virtual ~ProductRepository() = default;

  // Inserts the row as the scope's; a nil id gets a fresh UUID; a zero cost,
  // an empty business or printer type, an empty metadata object and a false
  // active flag take the column defaults.
  virtual util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::Product& product) = 0;
  virtual util::Result<entities::Product> GetByID(db::Executor& executor,
                                                  const util::OrganizationScope& scope,
                                                  const util::Uuid& id) = 0;
  // GetByID inside tx, holding the row locked until tx ends. Writers of rows
  // that name a product (stock rows, order items) share-lock it inside their
  // own insert (FOR SHARE), so they wait meanwhile; a delete locks the row
  // this way, checks for such rows and deletes, and the two never interleave.
  virtual util::Result<entities::Product> GetByIDForUpdate(db::Executor& tx,
                                                           const util::OrganizationScope& scope,
                                                           const util::Uuid& id) = 0;
  // GetByID with the category and the variants loaded.
  virtual util::Result<entities::Product> GetWithCategory(db::Executor& executor,
                                                          const util::OrganizationScope& scope,
                                                          const util::Uuid& id) = 0;
  // "record not found" when the scope has no such product.
  virtual util::Result<ProductRelations> GetRelations(db::Executor& executor,
                                                      const util::OrganizationScope& scope,
                                                      const util::Uuid& id) = 0;
  // True when another product of the scope (not exclude_id) has the SKU or the name.
  virtual util::Result<bool> ExistsBySKU(db::Executor& executor,
                                         const util::OrganizationScope& scope,
                                         const std::string& sku,
                                         const std::optional<util::Uuid>& exclude_id) = 0;
  virtual util::Result<bool> ExistsByName(db::Executor& executor,
                                          const util::OrganizationScope& scope,
                                          const std::string& name,
                                          const std::optional<util::Uuid>& exclude_id) = 0;
  // Whole-row save by product.id within the scope; sets updated_at.
  // "record not found" when the scope has no such row.
  virtual util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::Product& product) = 0;
  // "record not found" when the scope has no such row.
  virtual util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                              const util::Uuid& id) = 0;
  // One page by created_at, then id, each product with its category and variants.
  virtual util::Result<Page<entities::Product>> List(db::Executor& executor,
                                                     const util::OrganizationScope& scope,
                                                     const ProductFilter& filter, int limit,
                                                     std::int64_t offset) = 0;
};

class ProductRepositoryImpl final : public ProductRepository {
 public:
  explicit ProductRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::Product& product) override;
  util::Result<entities::Product> GetByID(db::Executor& executor,
                                          const util::OrganizationScope& scope,
                                          const util::Uuid& id) override;
  util::Result<entities::Product> GetByIDForUpdate(db::Executor& tx,
                                                   const util::OrganizationScope& scope,
                                                   const util::Uuid& id) override;
  util::Result<entities::Product> GetWithCategory(db::Executor& executor,
                                                  const util::OrganizationScope& scope,
                                                  const util::Uuid& id) override;
  util::Result<ProductRelations> GetRelations(db::Executor& executor,
                                              const util::OrganizationScope& scope,
                                              const util::Uuid& id) override;
  util::Result<bool> ExistsBySKU(db::Executor& executor, const util::OrganizationScope& scope,
                                 const std::string& sku,
                                 const std::optional<util::Uuid>& exclude_id) override;
  util::Result<bool> ExistsByName(db::Executor& executor, const util::OrganizationScope& scope,
                                  const std::string& name,
                                  const std::optional<util::Uuid>& exclude_id) override;
  util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::Product& product) override;
  util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                      const util::Uuid& id) override;
  util::Result<Page<entities::Product>> List(db::Executor& executor,
                                             const util::OrganizationScope& scope,
                                             const ProductFilter& filter, int limit,
                                             std::int64_t offset) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

// The scope's products with the given ids, each with its category and
// variants, in one statement each; loads the relation for stock and orders.
util::Result<std::vector<entities::Product>> SelectProductsByIDs(
    db::Executor& executor, const util::OrganizationScope& scope,
    const std::vector<util::Uuid>& ids);

}  // namespace repository
