/*
 * Declares the product request checks as an interface and its one final implementation. A check
 * only reads the request and answers with a Check, true when it passed; because Check is
 * [[nodiscard]], a compiler can warn a caller that drops the answer.
 */
#pragma once

#include "internal/contract/product_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the product endpoints; the first failure wins.
// Lengths count bytes.
class ProductValidator {
 public:
  virtual ~ProductValidator() = default;

  virtual Check ValidateCreateProductRequest(
      const contract::CreateProductRequest& request) const = 0;
  virtual Check ValidateUpdateProductRequest(
      const contract::UpdateProductRequest& request) const = 0;
  virtual Check ValidateListProductsRequest(const contract::ListProductsRequest& request) const = 0;
};

// Has no data members, so one instance can be reused across requests.
class ProductValidatorImpl final : public ProductValidator {
 public:
  Check ValidateCreateProductRequest(const contract::CreateProductRequest& request) const override;
  Check ValidateUpdateProductRequest(const contract::UpdateProductRequest& request) const override;
  Check ValidateListProductsRequest(const contract::ListProductsRequest& request) const override;
};

}  // namespace validator
