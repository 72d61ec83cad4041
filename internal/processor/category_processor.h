/*
 * Declares the operations on an organization's product categories and the class that carries them
 * out through a category repository. Callers hold the abstract type and pass the scope with each
 * call, so the processor keeps no state about who is calling. Results and errors both come back as
 * return values. The implementation adds one private check for free names, used by creating and by
 * renaming.
 */
#pragma once

#include <memory>

#include "internal/db/database.h"
#include "internal/entities/category.h"
#include "internal/models/category_model.h"
#include "internal/repository/category_repository.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace processor {

// The rules of categories. Each operation acts inside the caller's
// organization (the scope): a category of another organization is "category
// not found" exactly like a missing one.
class CategoryProcessor {
 public:
  virtual ~CategoryProcessor() = default;

  // A name already in use in the organization is refused; the same name in another organization
  // does not matter.
  virtual util::Result<models::CategoryResponse> CreateCategory(
      const util::OrganizationScope& scope, const models::CreateCategoryRequest& request) = 0;
  // Fields left unset keep their stored values. Sending the name the category already has is
  // accepted.
  virtual util::Result<models::CategoryResponse> UpdateCategory(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::UpdateCategoryRequest& request) = 0;
  // Refused while products are filed under the category.
  virtual util::Status DeleteCategory(const util::OrganizationScope& scope,
                                      const util::Uuid& id) = 0;
  // Takes no lock, so the category may change right after it was read; changes go through
  // UpdateCategory, which reads the row again.
  virtual util::Result<models::CategoryResponse> GetCategoryByID(
      const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  virtual util::Result<models::ListCategoriesResponse> ListCategories(
      const util::OrganizationScope& scope, const models::ListCategoriesRequest& request) = 0;
};

class CategoryProcessorImpl final : public CategoryProcessor {
 public:
  CategoryProcessorImpl(std::shared_ptr<db::Database> db,
                        std::shared_ptr<repository::CategoryRepository> categories)
      : db_(std::move(db)), categories_(std::move(categories)) {}

  util::Result<models::CategoryResponse> CreateCategory(
      const util::OrganizationScope& scope, const models::CreateCategoryRequest& request) override;
  util::Result<models::CategoryResponse> UpdateCategory(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::UpdateCategoryRequest& request) override;
  util::Status DeleteCategory(const util::OrganizationScope& scope, const util::Uuid& id) override;
  util::Result<models::CategoryResponse> GetCategoryByID(const util::OrganizationScope& scope,
                                                         const util::Uuid& id) override;
  util::Result<models::ListCategoriesResponse> ListCategories(
      const util::OrganizationScope& scope, const models::ListCategoriesRequest& request) override;

 private:
  // Fails when another category of the scope holds name.
  util::Status CheckNameFree(db::Executor& executor, const util::OrganizationScope& scope,
                             const std::string& name, const std::optional<util::Uuid>& exclude_id);

  // Used in two ways: directly as the executor of single statements, and to open a transaction
  // where a row must stay locked over several.
  std::shared_ptr<db::Database> db_;
  // Gets its executor with each call, so inside a transaction the transaction's executor must be
  // passed, not the database handle, or the statement runs outside the lock.
  std::shared_ptr<repository::CategoryRepository> categories_;
};

}  // namespace processor
