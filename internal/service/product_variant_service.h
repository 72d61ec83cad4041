/*
 * Declares the product variant service as an abstract class and an implementation that forwards to
 * a processor. Variants are addressed in two ways: by their own id, for a single record, or by the
 * id of the product they belong to, for the whole group. Both kinds of id have the same type, so
 * the compiler cannot catch one passed for the other.
 */
#pragma once

#include <memory>
#include <vector>

#include "internal/contract/product_variant_contract.h"
#include "internal/processor/product_variant_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// Each operation acts inside the caller's organization (the scope) and
// answers the wire record, or the processor's error unchanged (a variant
// added to a full product is a refusal by rule).
class ProductVariantService {
 public:
  // Ensures that destroying an implementation through this type also destroys its members.
  virtual ~ProductVariantService() = default;

  virtual util::Result<contract::ProductVariantResponse> CreateProductVariant(
      const util::OrganizationScope& scope,
      const contract::CreateProductVariantRequest& request) = 0;
  virtual util::Result<contract::ProductVariantResponse> UpdateProductVariant(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateProductVariantRequest& request) = 0;
  virtual util::Status DeleteProductVariant(const util::OrganizationScope& scope,
                                            const util::Uuid& id) = 0;
  virtual util::Result<contract::ProductVariantResponse> GetProductVariantByID(
      const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  // Expects a product's id, not a variant's. It takes no page or limit, and the variants arrive
  // together in one response record.
  virtual util::Result<contract::ProductVariantsResponse> GetProductVariantsByProductID(
      const util::OrganizationScope& scope, const util::Uuid& product_id) = 0;
};

class ProductVariantServiceImpl final : public ProductVariantService {
 public:
  explicit ProductVariantServiceImpl(std::shared_ptr<processor::ProductVariantProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<contract::ProductVariantResponse> CreateProductVariant(
      const util::OrganizationScope& scope,
      const contract::CreateProductVariantRequest& request) override;
  util::Result<contract::ProductVariantResponse> UpdateProductVariant(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateProductVariantRequest& request) override;
  util::Status DeleteProductVariant(const util::OrganizationScope& scope,
                                    const util::Uuid& id) override;
  util::Result<contract::ProductVariantResponse> GetProductVariantByID(
      const util::OrganizationScope& scope, const util::Uuid& id) override;
  util::Result<contract::ProductVariantsResponse> GetProductVariantsByProductID(
      const util::OrganizationScope& scope, const util::Uuid& product_id) override;

 private:
  // Set once by the constructor and not reassigned by the methods, which only call through it.
  std::shared_ptr<processor::ProductVariantProcessor> processor_;
};

}  // namespace service
