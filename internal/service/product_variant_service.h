/*
 * Declares the variant operations as an interface and implements it over one shared processor.
 * Every operation takes the caller's organization as its first argument, followed by the id it
 * acts on, the request, or both. Success and failure come back alike as a contract::Response, so
 * callers need no separate error path but must read the envelope to tell the outcomes apart.
 */
#pragma once

#include <memory>

#include "internal/contract/product_variant_contract.h"
#include "internal/contract/response.h"
#include "internal/processor/product_variant_processor.h"

namespace service {

// Each operation answers the finished envelope inside the caller's
// organization; a processor failure becomes one error with code "900" and
// entity "product_variant_service", except a variant added to a full product,
// which is refused like an invalid request (code "310", entity "request").
class ProductVariantService {
 public:
  virtual ~ProductVariantService() = default;

  virtual contract::Response CreateProductVariant(
      const util::Uuid& organization_id, const contract::CreateProductVariantRequest& request) = 0;
  // Has no special answer for a refusal: whatever the kind of error, it gets the service error,
  // unlike in creation.
  virtual contract::Response UpdateProductVariant(
      const util::Uuid& organization_id, const util::Uuid& id,
      const contract::UpdateProductVariantRequest& request) = 0;
  virtual contract::Response DeleteProductVariant(const util::Uuid& organization_id,
                                                  const util::Uuid& id) = 0;
  virtual contract::Response GetProductVariantByID(const util::Uuid& organization_id,
                                                   const util::Uuid& id) = 0;
  // The second id is a product's, not a variant's; the types are equal, so passing the wrong one
  // compiles.
  virtual contract::Response GetProductVariantsByProductID(const util::Uuid& organization_id,
                                                           const util::Uuid& product_id) = 0;
};

class ProductVariantServiceImpl final : public ProductVariantService {
 public:
  // Moves the pointer into place; null is not checked for here or in the operations.
  explicit ProductVariantServiceImpl(std::shared_ptr<processor::ProductVariantProcessor> processor)
      : processor_(std::move(processor)) {}

  contract::Response CreateProductVariant(
      const util::Uuid& organization_id,
      const contract::CreateProductVariantRequest& request) override;
  contract::Response UpdateProductVariant(
      const util::Uuid& organization_id, const util::Uuid& id,
      const contract::UpdateProductVariantRequest& request) override;
  contract::Response DeleteProductVariant(const util::Uuid& organization_id,
                                          const util::Uuid& id) override;
  contract::Response GetProductVariantByID(const util::Uuid& organization_id,
                                           const util::Uuid& id) override;
  contract::Response GetProductVariantsByProductID(const util::Uuid& organization_id,
                                                   const util::Uuid& product_id) override;

 private:
  std::shared_ptr<processor::ProductVariantProcessor> processor_;
};

}  // namespace service
