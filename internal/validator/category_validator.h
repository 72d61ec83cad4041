#pragma once

#include "internal/contract/category_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the category endpoints, in the order they apply.
class CategoryValidator {
 public:
  virtual ~CategoryValidator() = default;

  virtual CheckResult ValidateCreateCategoryRequest(
      const contract::CreateCategoryRequest& request) const = 0;
  virtual CheckResult ValidateUpdateCategoryRequest(
      const contract::UpdateCategoryRequest& request) const = 0;
  virtual CheckResult ValidateListCategoriesRequest(
      const contract::ListCategoriesRequest& request) const = 0;
};

class CategoryValidatorImpl final : public CategoryValidator {
 public:
  CheckResult ValidateCreateCategoryRequest(
      const contract::CreateCategoryRequest& request) const override;
  CheckResult ValidateUpdateCategoryRequest(
      const contract::UpdateCategoryRequest& request) const override;
  CheckResult ValidateListCategoriesRequest(
      const contract::ListCategoriesRequest& request) const override;
};

}  // namespace validator
