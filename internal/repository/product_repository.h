#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "internal/db/database.h"
#include "internal/entities/product.h"
#include "internal/repository/page.h"
#include "internal/util/result.h"

namespace repository {

// Whether rows of other tables still name a product.
struct ProductRelations {
  bool has_inventory = false;
  bool has_order_items = false;
};

// Single-row reads fail with "record not found"; a second product with the
// same name, or the same non-empty SKU, in one organization fails with a
// unique-violation error.
class ProductRepository {
 public:
  virtual ~ProductRepository() = default;

  // Inserts the row; a nil id gets a fresh UUID; a zero cost, an empty
  // business or printer type, an empty metadata object and a false active
  // flag take the column defaults.
  virtual util::Status Create(db::Executor& tx, entities::Product& product) = 0;
  virtual util::Result<entities::Product> GetByID(const util::Uuid& id) = 0;
  // The organization's product inside tx, holding the row locked until tx
  // ends; writers of rows that name the product (stock, orders) share-lock it,
  // so they wait meanwhile. Another organization's row is neither locked nor found.
  virtual util::Result<entities::Product> GetByIDForUpdate(db::Executor& tx,
                                                           const util::Uuid& organization_id,
                                                           const util::Uuid& id) = 0;
  // GetByID with the category and the variants loaded.
  virtual util::Result<entities::Product> GetWithCategory(const util::Uuid& id) = 0;
  virtual util::Result<ProductRelations> GetRelations(db::Executor& tx, const util::Uuid& id) = 0;
  // True when another product of the organization (not exclude_id) has the SKU or the name.
  virtual util::Result<bool> ExistsBySKU(db::Executor& tx, const util::Uuid& organization_id,
                                         const std::string& sku,
                                         const std::optional<util::Uuid>& exclude_id) = 0;
  virtual util::Result<bool> ExistsByName(db::Executor& tx, const util::Uuid& organization_id,
                                          const std::string& name,
                                          const std::optional<util::Uuid>& exclude_id) = 0;
  // Whole-row save by id; sets updated_at.
  virtual util::Status Update(db::Executor& tx, entities::Product& product) = 0;
  virtual util::Status Delete(db::Executor& tx, const util::Uuid& id) = 0;
  // Filters: "organization_id", "category_id", "business_type", "is_active",
  // "search" (an ILIKE pattern over name, description and SKU), "price_min"
  // and "price_max". One page by created_at, then id, each product with its
  // category and variants.
  virtual util::Result<Page<entities::Product>> List(const db::Filters& filters, int limit,
                                                     std::int64_t offset) = 0;
};

class ProductRepositoryImpl final : public ProductRepository {
 public:
  explicit ProductRepositoryImpl(std::shared_ptr<db::Database> database)
      : db_(std::move(database)) {}

  util::Status Create(db::Executor& tx, entities::Product& product) override;
  util::Result<entities::Product> GetByID(const util::Uuid& id) override;
  util::Result<entities::Product> GetByIDForUpdate(db::Executor& tx,
                                                   const util::Uuid& organization_id,
                                                   const util::Uuid& id) override;
  util::Result<entities::Product> GetWithCategory(const util::Uuid& id) override;
  util::Result<ProductRelations> GetRelations(db::Executor& tx, const util::Uuid& id) override;
  util::Result<bool> ExistsBySKU(db::Executor& tx, const util::Uuid& organization_id,
                                 const std::string& sku,
                                 const std::optional<util::Uuid>& exclude_id) override;
  util::Result<bool> ExistsByName(db::Executor& tx, const util::Uuid& organization_id,
                                  const std::string& name,
                                  const std::optional<util::Uuid>& exclude_id) override;
  util::Status Update(db::Executor& tx, entities::Product& product) override;
  util::Status Delete(db::Executor& tx, const util::Uuid& id) override;
  util::Result<Page<entities::Product>> List(const db::Filters& filters, int limit,
                                             std::int64_t offset) override;

 private:
  std::shared_ptr<db::Database> db_;
};

}  // namespace repository
