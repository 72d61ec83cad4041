#pragma once

#include <memory>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/models/product_variant_model.h"
#include "internal/repository/product_repository.h"
#include "internal/repository/product_variant_repository.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace processor {

// The refusal of a second variant with one name on a product.
util::Error VariantNameTaken(const std::string& name);

// The refusal (IsRefused) of a variant added to a product that has
// constants::kMaxVariantsPerProduct already: nothing failed.
util::Error TooManyVariants();

// The rules of variants. A variant belongs to the organization of its product:
// each operation acts in the caller's organization (the scope), and a variant
// or product of another organization is treated as missing.
class ProductVariantProcessor {
 public:
  virtual ~ProductVariantProcessor() = default;

  virtual util::Result<models::ProductVariantResponse> CreateProductVariant(
      const util::OrganizationScope& scope, const models::CreateProductVariantRequest& request) = 0;
  virtual util::Result<models::ProductVariantResponse> UpdateProductVariant(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::UpdateProductVariantRequest& request) = 0;
  virtual util::Status DeleteProductVariant(const util::OrganizationScope& scope,
                                            const util::Uuid& id) = 0;
  virtual util::Result<models::ProductVariantResponse> GetProductVariantByID(
      const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  // An unknown product has no variants.
  virtual util::Result<std::vector<models::ProductVariantResponse>> GetProductVariantsByProductID(
      const util::OrganizationScope& scope, const util::Uuid& product_id) = 0;
};

class ProductVariantProcessorImpl final : public ProductVariantProcessor {
 public:
  ProductVariantProcessorImpl(std::shared_ptr<db::Database> db,
                              std::shared_ptr<repository::ProductVariantRepository> variants,
                              std::shared_ptr<repository::ProductRepository> products)
      : db_(std::move(db)), variants_(std::move(variants)), products_(std::move(products)) {}

  util::Result<models::ProductVariantResponse> CreateProductVariant(
      const util::OrganizationScope& scope,
      const models::CreateProductVariantRequest& request) override;
  util::Result<models::ProductVariantResponse> UpdateProductVariant(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::UpdateProductVariantRequest& request) override;
  util::Status DeleteProductVariant(const util::OrganizationScope& scope,
                                    const util::Uuid& id) override;
  util::Result<models::ProductVariantResponse> GetProductVariantByID(
      const util::OrganizationScope& scope, const util::Uuid& id) override;
  util::Result<std::vector<models::ProductVariantResponse>> GetProductVariantsByProductID(
      const util::OrganizationScope& scope, const util::Uuid& product_id) override;

 private:
  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::ProductVariantRepository> variants_;
  std::shared_ptr<repository::ProductRepository> products_;
};

}  // namespace processor
