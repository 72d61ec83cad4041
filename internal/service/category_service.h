/*
 * Separates what callers of the category operations see from how they are carried out. Callers use
 * wire types and the abstract CategoryService; CategoryServiceImpl translates to and from models
 * and delegates the work to a shared CategoryProcessor. The scope is an argument of every
 * operation and is not stored, so one instance can serve many organizations.
 */
#pragma once

#include <memory>

#include "internal/contract/category_contract.h"
#include "internal/processor/category_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// Each operation acts inside the caller's organization (the scope) and
// answers the wire record, or the processor's error unchanged.
class CategoryService {
 public:
  // Lets an owner holding only a CategoryService pointer destroy the implementation correctly.
  virtual ~CategoryService() = default;

  virtual util::Result<contract::CategoryResponse> CreateCategory(
      const util::OrganizationScope& scope, const contract::CreateCategoryRequest& request) = 0;
  virtual util::Result<contract::CategoryResponse> UpdateCategory(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateCategoryRequest& request) = 0;
  // A Status, not a Result: success carries no record, so a caller that needs the deleted category
  // must read it beforehand.
  virtual util::Status DeleteCategory(const util::OrganizationScope& scope,
                                      const util::Uuid& id) = 0;
  virtual util::Result<contract::CategoryResponse> GetCategoryByID(
      const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  virtual util::Result<contract::ListCategoriesResponse> ListCategories(
      const util::OrganizationScope& scope, const contract::ListCategoriesRequest& request) = 0;
};

class CategoryServiceImpl final : public CategoryService {
 public:
  // The processor must not be null, because every operation calls through it without a test.
  // Explicit, so a processor pointer never turns into a service silently.
  explicit CategoryServiceImpl(std::shared_ptr<processor::CategoryProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<contract::CategoryResponse> CreateCategory(
      const util::OrganizationScope& scope,
      const contract::CreateCategoryRequest& request) override;
  util::Result<contract::CategoryResponse> UpdateCategory(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateCategoryRequest& request) override;
  util::Status DeleteCategory(const util::OrganizationScope& scope, const util::Uuid& id) override;
  util::Result<contract::CategoryResponse> GetCategoryByID(const util::OrganizationScope& scope,
                                                           const util::Uuid& id) override;
  util::Result<contract::ListCategoriesResponse> ListCategories(
      const util::OrganizationScope& scope,
      const contract::ListCategoriesRequest& request) override;

 private:
  // Set at construction and not replaced afterwards; shared, so other holders may use the same
  // processor.
  std::shared_ptr<processor::CategoryProcessor> processor_;
};

}  // namespace service
