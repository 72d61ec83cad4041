#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "internal/db/database.h"
#include "internal/entities/ingredient.h"
#include "internal/repository/page.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// What narrows the list of the scope's ingredients.
struct IngredientFilter {
  std::optional<util::Uuid> outlet_id;
  // A text within the name, in any letter case; its "%" and "_" keep their
  // ILIKE meaning.
  std::optional<std::string> search;
  std::optional<bool> is_semi_finished;
};

// Hand-written SQL on "ingredients", always inside the scope's organization:
// inserts and saves write and match the scope's, never the entity's. Reads
// join the ingredient's unit of the same organization. An ingredient that
// matches no row, to read, change or delete, fails with db::NoRowsError().
class IngredientRepository {
 public:
  virtual ~IngredientRepository() = default;

  // Inserts the row as given (id and time stamps are the caller's), in the scope.
  virtual util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                              const entities::Ingredient& ingredient) = 0;
  virtual util::Result<entities::Ingredient> GetByID(db::Executor& executor,
                                                     const util::OrganizationScope& scope,
                                                     const util::Uuid& id) = 0;
  // GetByID inside tx, holding the ingredient row locked (FOR UPDATE; the
  // unit stays unlocked) until tx ends.
  virtual util::Result<entities::Ingredient> GetByIDForUpdate(db::Executor& tx,
                                                              const util::OrganizationScope& scope,
                                                              const util::Uuid& id) = 0;
  // One page, newest first: limit rows after limit × (page − 1).
  virtual util::Result<Page<entities::Ingredient>> GetAll(db::Executor& executor,
                                                          const util::OrganizationScope& scope,
                                                          const IngredientFilter& filter, int page,
                                                          int limit) = 0;
  // Saves every column but id, organization and created_at, by id in the scope.
  virtual util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                              const entities::Ingredient& ingredient) = 0;
  // Adds a signed quantity (kIngredientStockScale units) to the stock in one statement, so
  // concurrent adds never lose one another.
  virtual util::Status UpdateStock(db::Executor& executor, const util::OrganizationScope& scope,
                                   const util::Uuid& id, std::int64_t quantity) = 0;
  virtual util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                              const util::Uuid& id) = 0;
};

class IngredientRepositoryImpl final : public IngredientRepository {
 public:
  util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                      const entities::Ingredient& ingredient) override;
  util::Result<entities::Ingredient> GetByID(db::Executor& executor,
                                             const util::OrganizationScope& scope,
                                             const util::Uuid& id) override;
  util::Result<entities::Ingredient> GetByIDForUpdate(db::Executor& tx,
                                                      const util::OrganizationScope& scope,
                                                      const util::Uuid& id) override;
  util::Result<Page<entities::Ingredient>> GetAll(db::Executor& executor,
                                                  const util::OrganizationScope& scope,
                                                  const IngredientFilter& filter, int page,
                                                  int limit) override;
  util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                      const entities::Ingredient& ingredient) override;
  util::Status UpdateStock(db::Executor& executor, const util::OrganizationScope& scope,
                           const util::Uuid& id, std::int64_t quantity) override;
  util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                      const util::Uuid& id) override;
};

}  // namespace repository
