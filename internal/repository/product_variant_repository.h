#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/product_variant.h"
#include "internal/util/clock.h"
#include "internal/util/result.h"

namespace repository {

// Every operation runs on the executor it is given: the pool or an open
// transaction. A variant belongs to the organization of its product: reads,
// updates and deletes name the caller's organization (joined through the
// product), and another organization's variant is not found. Single-row reads
// fail with "record not found"; a second variant with the same name on one
// product fails with a unique-violation error. Lists of variants are ordered by
// created_at, then id.
class ProductVariantRepository {
 public:
  virtual ~ProductVariantRepository() = default;

  // Inserts the row as given; a nil id gets a fresh UUID. The caller has
  // checked that the product is the organization's.
  virtual util::Status Create(db::Executor& executor, entities::ProductVariant& variant) = 0;
  virtual util::Result<entities::ProductVariant> GetByID(db::Executor& executor,
                                                         const util::Uuid& organization_id,
                                                         const util::Uuid& id) = 0;
  // GetByID inside tx, holding the variant row locked (FOR UPDATE; the
  // product stays unlocked) until tx ends.
  virtual util::Result<entities::ProductVariant> GetByIDForUpdate(db::Executor& tx,
                                                                  const util::Uuid& organization_id,
                                                                  const util::Uuid& id) = 0;
  // The variants with these ids of the organization's products, in one
  // statement and in no given order; unknown ids are left out.
  virtual util::Result<std::vector<entities::ProductVariant>> GetByIDs(
      db::Executor& executor, const util::Uuid& organization_id,
      const std::vector<util::Uuid>& ids) = 0;
  // None when the organization has no such product.
  virtual util::Result<std::vector<entities::ProductVariant>> GetByProductID(
      db::Executor& executor, const util::Uuid& organization_id, const util::Uuid& product_id) = 0;
  // True when another variant of the product (not exclude_id) has the name.
  virtual util::Result<bool> ExistsByName(db::Executor& executor, const util::Uuid& product_id,
                                          const std::string& name,
                                          const std::optional<util::Uuid>& exclude_id) = 0;
  // The number of variants of the product. The caller has checked that the
  // product is the organization's, and holds it locked to add one on the count.
  virtual util::Result<std::int64_t> CountByProduct(db::Executor& executor,
                                                    const util::Uuid& product_id) = 0;
  // Saves the name, pricing and metadata of the organization's variant (a
  // variant never moves to another product); sets updated_at and takes the
  // metadata as stored. "record not found" when the organization has no such variant.
  virtual util::Status Update(db::Executor& executor, const util::Uuid& organization_id,
                              entities::ProductVariant& variant) = 0;
  // "record not found" when the organization has no such variant.
  virtual util::Status Delete(db::Executor& executor, const util::Uuid& organization_id,
                              const util::Uuid& id) = 0;
};

class ProductVariantRepositoryImpl final : public ProductVariantRepository {
 public:
  explicit ProductVariantRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, entities::ProductVariant& variant) override;
  util::Result<entities::ProductVariant> GetByID(db::Executor& executor,
                                                 const util::Uuid& organization_id,
                                                 const util::Uuid& id) override;
  util::Result<entities::ProductVariant> GetByIDForUpdate(db::Executor& tx,
                                                          const util::Uuid& organization_id,
                                                          const util::Uuid& id) override;
  util::Result<std::vector<entities::ProductVariant>> GetByIDs(
      db::Executor& executor, const util::Uuid& organization_id,
      const std::vector<util::Uuid>& ids) override;
  util::Result<std::vector<entities::ProductVariant>> GetByProductID(
      db::Executor& executor, const util::Uuid& organization_id,
      const util::Uuid& product_id) override;
  util::Result<bool> ExistsByName(db::Executor& executor, const util::Uuid& product_id,
                                  const std::string& name,
                                  const std::optional<util::Uuid>& exclude_id) override;
  util::Result<std::int64_t> CountByProduct(db::Executor& executor,
                                            const util::Uuid& product_id) override;
  util::Status Update(db::Executor& executor, const util::Uuid& organization_id,
                      entities::ProductVariant& variant) override;
  util::Status Delete(db::Executor& executor, const util::Uuid& organization_id,
                      const util::Uuid& id) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

// The variants of all the given products in one statement; loads the relation
// for the product repository, whose products are already the organization's.
util::Result<std::vector<entities::ProductVariant>> SelectVariantsOfProducts(
    db::Executor& executor, const std::vector<util::Uuid>& product_ids);

}  // namespace repository
