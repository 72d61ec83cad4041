#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "internal/db/database.h"
#include "internal/entities/ingredient.h"
#include "internal/repository/page.h"
#include "internal/util/result.h"

namespace repository {

// Hand-written SQL on "ingredients", always inside one organization; reads
// join the ingredient's unit. An ingredient that matches no row, to read,
// change or delete, fails with db::NoRowsError().
class IngredientRepository {
 public:
  virtual ~IngredientRepository() = default;

  // Inserts the row as given: id and time stamps are the caller's.
  virtual util::Status Create(const entities::Ingredient& ingredient) = 0;
  virtual util::Result<entities::Ingredient> GetByID(const util::Uuid& id,
                                                     const util::Uuid& organization_id) = 0;
  // One page, newest first: limit rows after limit × (page − 1). A non-empty
  // search matches a name that contains it in any letter case; its "%" and
  // "_" keep their ILIKE meaning.
  virtual util::Result<Page<entities::Ingredient>> GetAll(
      const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id, int page,
      int limit, const std::string& search, const std::optional<bool>& is_semi_finished) = 0;
  // Saves every column but id, organization and created_at, by id and organization.
  virtual util::Status Update(const entities::Ingredient& ingredient) = 0;
  // Adds a signed quantity (10^-2 units) to the stock in one statement, so
  // concurrent adds never lose one another.
  virtual util::Status UpdateStock(const util::Uuid& id, std::int64_t quantity,
                                   const util::Uuid& organization_id) = 0;
  virtual util::Status Delete(const util::Uuid& id, const util::Uuid& organization_id) = 0;
};

class IngredientRepositoryImpl final : public IngredientRepository {
 public:
  explicit IngredientRepositoryImpl(std::shared_ptr<db::Database> database)
      : db_(std::move(database)) {}

  util::Status Create(const entities::Ingredient& ingredient) override;
  util::Result<entities::Ingredient> GetByID(const util::Uuid& id,
                                             const util::Uuid& organization_id) override;
  util::Result<Page<entities::Ingredient>> GetAll(
      const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id, int page,
      int limit, const std::string& search, const std::optional<bool>& is_semi_finished) override;
  util::Status Update(const entities::Ingredient& ingredient) override;
  util::Status UpdateStock(const util::Uuid& id, std::int64_t quantity,
                           const util::Uuid& organization_id) override;
  util::Status Delete(const util::Uuid& id, const util::Uuid& organization_id) override;

 private:
  std::shared_ptr<db::Database> db_;
};

}  // namespace repository
