/*
 * Declares the checks for creating and updating a product variant, split into an interface and a
 * final implementation without data members. Neither check changes the request; the outcome is
 * solely in the returned Check.
 */
#pragma once

#include "internal/contract/product_variant_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the variant endpoints; the first failure wins.
// Lengths count bytes.
class ProductVariantValidator {
 public:
  virtual ~ProductVariantValidator() = default;

  virtual Check ValidateCreateProductVariantRequest(
      const contract::CreateProductVariantRequest& request) const = 0;
  virtual Check ValidateUpdateProductVariantRequest(
      const contract::UpdateProductVariantRequest& request) const = 0;
};

class ProductVariantValidatorImpl final : public ProductVariantValidator {
 public:
  Check ValidateCreateProductVariantRequest(
      const contract::CreateProductVariantRequest& request) const override;
  Check ValidateUpdateProductVariantRequest(
      const contract::UpdateProductVariantRequest& request) const override;
};

}  // namespace validator
