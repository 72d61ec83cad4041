/*
 * Sets out the category checks as an interface with one implementation beside it. Each check takes
 * its request as const and hands a refusal back as a Check value, so the caller has to look at the
 * result before using the request.
 */
#pragma once

#include "internal/contract/category_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the category endpoints, in the order they apply.
class CategoryValidator {
 public:
  // Virtual, so that deleting an implementation through a CategoryValidator pointer runs the right
  // destructor.
  virtual ~CategoryValidator() = default;

  virtual Check ValidateCreateCategoryRequest(
      const contract::CreateCategoryRequest& request) const = 0;
  virtual Check ValidateUpdateCategoryRequest(
      const contract::UpdateCategoryRequest& request) const = 0;
  virtual Check ValidateListCategoriesRequest(
      const contract::ListCategoriesRequest& request) const = 0;
};

class CategoryValidatorImpl final : public CategoryValidator {
 public:
  Check ValidateCreateCategoryRequest(
      const contract::CreateCategoryRequest& request) const override;
  Check ValidateUpdateCategoryRequest(
      const contract::UpdateCategoryRequest& request) const override;
  Check ValidateListCategoriesRequest(
      const contract::ListCategoriesRequest& request) const override;
};

}  // namespace validator
