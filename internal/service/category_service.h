/*
 * Declares the category operations as an abstract interface plus the one implementation that
 * forwards to a category processor. Callers hold the interface and receive a response they can
 * send on, for success and failure alike, so there is no separate error channel to check. The
 * implementation's one member is the processor pointer, and no call depends on an earlier one.
 */
#pragma once

#include <memory>

#include "internal/appcontext/caller.h"
#include "internal/contract/category_contract.h"
#include "internal/contract/response.h"
#include "internal/processor/category_processor.h"

namespace service {

// Each operation answers the finished envelope; a processor failure becomes
// one error with code "900" and entity "category_service".
class CategoryService {
 public:
  // Virtual so that an implementation can be destroyed through a pointer to this interface.
  virtual ~CategoryService() = default;

  // The category is filed under the caller's organization.
  virtual contract::Response CreateCategory(const appcontext::Caller& caller,
                                            const contract::CreateCategoryRequest& request) = 0;
  // Organization first, then category: both are util::Uuid, so swapped arguments would still
  // compile.
  virtual contract::Response UpdateCategory(const util::Uuid& organization_id, const util::Uuid& id,
                                            const contract::UpdateCategoryRequest& request) = 0;
  virtual contract::Response DeleteCategory(const util::Uuid& organization_id,
                                            const util::Uuid& id) = 0;
  virtual contract::Response GetCategoryByID(const util::Uuid& organization_id,
                                             const util::Uuid& id) = 0;
  // Takes no organization argument; the request has to carry it.
  virtual contract::Response ListCategories(const contract::ListCategoriesRequest& request) = 0;
};

class CategoryServiceImpl final : public CategoryService {
 public:
  // The processor must not be null, since every operation calls through it.
  explicit CategoryServiceImpl(std::shared_ptr<processor::CategoryProcessor> processor)
      : processor_(std::move(processor)) {}

  contract::Response CreateCategory(const appcontext::Caller& caller,
                                    const contract::CreateCategoryRequest& request) override;
  contract::Response UpdateCategory(const util::Uuid& organization_id, const util::Uuid& id,
                                    const contract::UpdateCategoryRequest& request) override;
  contract::Response DeleteCategory(const util::Uuid& organization_id,
                                    const util::Uuid& id) override;
  contract::Response GetCategoryByID(const util::Uuid& organization_id,
                                     const util::Uuid& id) override;
  contract::Response ListCategories(const contract::ListCategoriesRequest& request) override;

 private:
  // Shared ownership keeps the processor alive for at least as long as this service.
  std::shared_ptr<processor::CategoryProcessor> processor_;
};

}  // namespace service
