#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/product_variant.h"
#include "internal/util/result.h"

namespace repository {

// Single-row reads fail with "record not found"; a second variant with the
// same name on one product fails with a unique-violation error. Lists of
// variants are ordered by created_at, then id.
class ProductVariantRepository {
 public:
  virtual ~ProductVariantRepository() = default;

  // Inserts the row as given; a nil id gets a fresh UUID.
  virtual util::Status Create(entities::ProductVariant& variant) = 0;
  virtual util::Status Create(db::Executor& tx, entities::ProductVariant& variant) = 0;
  virtual util::Result<entities::ProductVariant> GetByID(const util::Uuid& id) = 0;
  virtual util::Result<std::vector<entities::ProductVariant>> GetByProductID(
      const util::Uuid& product_id) = 0;
  // True when another variant of the product (not exclude_id) has the name.
  virtual util::Result<bool> ExistsByName(const util::Uuid& product_id, const std::string& name,
                                          const std::optional<util::Uuid>& exclude_id) = 0;
  virtual util::Result<bool> ExistsByName(db::Executor& tx, const util::Uuid& product_id,
                                          const std::string& name,
                                          const std::optional<util::Uuid>& exclude_id) = 0;
  // Whole-row save by id; sets updated_at.
  virtual util::Status Update(entities::ProductVariant& variant) = 0;
  virtual util::Status Delete(const util::Uuid& id) = 0;
};

class ProductVariantRepositoryImpl final : public ProductVariantRepository {
 public:
  explicit ProductVariantRepositoryImpl(std::shared_ptr<db::Database> database)
      : db_(std::move(database)) {}

  util::Status Create(entities::ProductVariant& variant) override;
  util::Status Create(db::Executor& tx, entities::ProductVariant& variant) override;
  util::Result<entities::ProductVariant> GetByID(const util::Uuid& id) override;
  util::Result<std::vector<entities::ProductVariant>> GetByProductID(
      const util::Uuid& product_id) override;
  util::Result<bool> ExistsByName(const util::Uuid& product_id, const std::string& name,
                                  const std::optional<util::Uuid>& exclude_id) override;
  util::Result<bool> ExistsByName(db::Executor& tx, const util::Uuid& product_id,
                                  const std::string& name,
                                  const std::optional<util::Uuid>& exclude_id) override;
  util::Status Update(entities::ProductVariant& variant) override;
  util::Status Delete(const util::Uuid& id) override;

 private:
  std::shared_ptr<db::Database> db_;
};

// The variants of all the given products in one statement; also loads the
// relation for the product repository.
util::Result<std::vector<entities::ProductVariant>> SelectVariantsOfProducts(
    db::Executor& executor, const std::vector<util::Uuid>& product_ids);

}  // namespace repository
