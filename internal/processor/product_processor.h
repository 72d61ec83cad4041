#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/models/product_model.h"
#include "internal/repository/category_repository.h"
#include "internal/repository/product_repository.h"
#include "internal/repository/product_variant_repository.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace processor {

// The rules of products. Each operation acts in the caller's organization
// (the scope); a product or category of another organization is treated as
// missing.
class ProductProcessor {
 public:
  virtual ~ProductProcessor() = default;

  // Creates the product and its variants together, or nothing.
  virtual util::Result<models::ProductResponse> CreateProduct(
      const util::OrganizationScope& scope, const models::CreateProductRequest& request) = 0;
  virtual util::Result<models::ProductResponse> UpdateProduct(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::UpdateProductRequest& request) = 0;
  // Refused while stock rows or order items name the product; its variants stay.
  virtual util::Status DeleteProduct(const util::OrganizationScope& scope,
                                     const util::Uuid& id) = 0;
  virtual util::Result<models::ProductResponse> GetProductByID(const util::OrganizationScope& scope,
                                                               const util::Uuid& id) = 0;
  virtual util::Result<models::ListProductsResponse> ListProducts(
      const util::OrganizationScope& scope, const models::ListProductsRequest& request) = 0;
};

class ProductProcessorImpl final : public ProductProcessor {
 public:
  ProductProcessorImpl(std::shared_ptr<db::Database> db,
                       std::shared_ptr<repository::ProductRepository> products,
                       std::shared_ptr<repository::CategoryRepository> categories,
                       std::shared_ptr<repository::ProductVariantRepository> variants)
      : db_(std::move(db)),
        products_(std::move(products)),
        categories_(std::move(categories)),
        variants_(std::move(variants)) {}

  util::Result<models::ProductResponse> CreateProduct(
      const util::OrganizationScope& scope, const models::CreateProductRequest& request) override;
  util::Result<models::ProductResponse> UpdateProduct(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::UpdateProductRequest& request) override;
  util::Status DeleteProduct(const util::OrganizationScope& scope, const util::Uuid& id) override;
  util::Result<models::ProductResponse> GetProductByID(const util::OrganizationScope& scope,
                                                       const util::Uuid& id) override;
  util::Result<models::ListProductsResponse> ListProducts(
      const util::OrganizationScope& scope, const models::ListProductsRequest& request) override;

 private:
  // The category inside tx, share-locked so it cannot be deleted under a product.
  util::Status LockOwnCategory(db::Executor& tx, const util::OrganizationScope& scope,
                               const util::Uuid& category_id);
  // Stores the variants of a new product inside tx; a repeated name fails.
  util::Status CreateVariants(db::Executor& tx, const util::OrganizationScope& scope,
                              const util::Uuid& product_id,
                              const std::vector<models::CreateProductVariantRequest>& requested);
  // The stored product with its category and variants, as the answer shows it.
  util::Result<models::ProductResponse> StoredProduct(db::Executor& executor,
                                                      const util::OrganizationScope& scope,
                                                      const util::Uuid& id,
                                                      const std::string& failure);
  // The SKU (when given and not empty) and the name must be free in the
  // scope; sku and name are the values the row is about to take.
  util::Status CheckUnique(db::Executor& executor, const util::OrganizationScope& scope,
                           const std::optional<std::string>& sku,
                           const std::optional<std::string>& name,
                           const std::optional<util::Uuid>& exclude_id);
  // The answer to a write the unique indexes refused: the SKU or name message
  // when a look-up now finds the holder, else the write's own error.
  util::Error UniqueConflict(const util::OrganizationScope& scope,
                             const std::optional<std::string>& sku,
                             const std::optional<std::string>& name,
                             const std::optional<util::Uuid>& exclude_id,
                             const util::Error& write_error);

  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::ProductRepository> products_;
  std::shared_ptr<repository::CategoryRepository> categories_;
  std::shared_ptr<repository::ProductVariantRepository> variants_;
};

}  // namespace processor
