#pragma once

#include "internal/contract/product_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the product endpoints; the first failure wins.
// Lengths count bytes.
class ProductValidator {
 public:
  virtual ~ProductValidator() = default;

  virtual CheckResult ValidateCreateProductRequest(
      const contract::CreateProductRequest& request) const = 0;
  virtual CheckResult ValidateUpdateProductRequest(
      const contract::UpdateProductRequest& request) const = 0;
  virtual CheckResult ValidateListProductsRequest(
      const contract::ListProductsRequest& request) const = 0;
};

class ProductValidatorImpl final : public ProductValidator {
 public:
  CheckResult ValidateCreateProductRequest(
      const contract::CreateProductRequest& request) const override;
  CheckResult ValidateUpdateProductRequest(
      const contract::UpdateProductRequest& request) const override;
  CheckResult ValidateListProductsRequest(
      const contract::ListProductsRequest& request) const override;
};

}  // namespace validator
