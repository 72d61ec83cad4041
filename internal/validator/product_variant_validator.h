#pragma once

#include "internal/contract/product_variant_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the variant endpoints; the first failure wins.
// Lengths count bytes.
class ProductVariantValidator {
 public:
  virtual ~ProductVariantValidator() = default;

  virtual CheckResult ValidateCreateProductVariantRequest(
      const contract::CreateProductVariantRequest& request) const = 0;
  virtual CheckResult ValidateUpdateProductVariantRequest(
      const contract::UpdateProductVariantRequest& request) const = 0;
};

class ProductVariantValidatorImpl final : public ProductVariantValidator {
 public:
  CheckResult ValidateCreateProductVariantRequest(
      const contract::CreateProductVariantRequest& request) const override;
  CheckResult ValidateUpdateProductVariantRequest(
      const contract::UpdateProductVariantRequest& request) const override;
};

}  // namespace validator
