#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/product_variant.h"
#include "internal/repository/query.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// Every operation runs on the executor it is given: the pool or an open
// transaction. A variant belongs to the organization of its product: the
// operations that take the caller's organization (the scope) join through
// the product, and another organization's variant or product is not found.
// Single-row reads fail with "record not found"; a second variant with the
// same name on one product fails with a unique-violation error. Lists of
// variants are ordered by created_at, then id.
class ProductVariantRepository {
 public:
  virtual ~ProductVariantRepository() = default;

  // Inserts the row as given under variant.product_id; a nil id gets a fresh
  // UUID. "record not found", and nothing written, when the product is not
  // the scope's.
  virtual util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::ProductVariant& variant) = 0;
  virtual util::Result<entities::ProductVariant> GetByID(db::Executor& executor,
                                                         const util::OrganizationScope& scope,
                                                         const util::Uuid& id) = 0;
  // GetByID inside tx, holding the variant row locked (FOR UPDATE; the
  // product stays unlocked) until tx ends.
  virtual util::Result<entities::ProductVariant> GetByIDForUpdate(
      db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  // None when the scope has no such product.
  virtual util::Result<std::vector<entities::ProductVariant>> GetByProductID(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& product_id) = 0;
  // True when another variant of the product (not exclude_id) has the name.
  // The caller has read the product within its scope.
  virtual util::Result<bool> ExistsByName(db::Executor& executor, const util::Uuid& product_id,
                                          const std::string& name,
                                          const std::optional<util::Uuid>& exclude_id) = 0;
  // The number of variants of the product. The caller has read the product
  // within its scope, and holds it locked to add one on the count.
  virtual util::Result<std::int64_t> CountByProduct(db::Executor& executor,
                                                    const util::Uuid& product_id) = 0;
  // Saves the name, pricing and metadata of the scope's variant (a variant
  // never moves to another product); sets updated_at and takes the metadata
  // as stored. "record not found" when the scope has no such variant.
  virtual util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::ProductVariant& variant) = 0;
  // "record not found" when the scope has no such variant.
  virtual util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                              const util::Uuid& id) = 0;
};

class ProductVariantRepositoryImpl final : public ProductVariantRepository {
 public:
  explicit ProductVariantRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::ProductVariant& variant) override;
  util::Result<entities::ProductVariant> GetByID(db::Executor& executor,
                                                 const util::OrganizationScope& scope,
                                                 const util::Uuid& id) override;
  util::Result<entities::ProductVariant> GetByIDForUpdate(db::Executor& tx,
                                                          const util::OrganizationScope& scope,
                                                          const util::Uuid& id) override;
  util::Result<std::vector<entities::ProductVariant>> GetByProductID(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& product_id) override;
  util::Result<bool> ExistsByName(db::Executor& executor, const util::Uuid& product_id,
                                  const std::string& name,
                                  const std::optional<util::Uuid>& exclude_id) override;
  util::Result<std::int64_t> CountByProduct(db::Executor& executor,
                                            const util::Uuid& product_id) override;
  util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::ProductVariant& variant) override;
  util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                      const util::Uuid& id) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

// The read of the variants of all the given products, and the mapping of its
// rows: the product repository, whose products are already the scope's, loads
// the relation with them.
Query VariantsOfProducts(const std::vector<util::Uuid>& product_ids);
std::vector<entities::ProductVariant> VariantRows(const db::Rows& rows);

}  // namespace repository
