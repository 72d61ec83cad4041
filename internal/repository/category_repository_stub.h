/*
 * Declares a category repository in which two reads by id reach the database and the remaining
 * operations answer with an error. The plain read goes through the database held by the object,
 * while the locking read runs on the executor passed in, so its lock lasts as long as the caller's
 * transaction.
 */
#pragma once

#include <memory>

#include "internal/db/database.h"
#include "internal/repository/category_repository.h"

namespace repository {

// TEMP: stands in for the category repository until the categories branch is
// merged; only the two reads the product code uses run SQL.
class CategoryRepositoryImpl final : public CategoryRepository {
 public:
  // The pointer must not be null: GetByID dereferences it without a check.
  explicit CategoryRepositoryImpl(std::shared_ptr<db::Database> database)
      : db_(std::move(database)) {}

  util::Status Create(entities::Category& category) override;
  util::Result<entities::Category> GetByID(const util::Uuid& id) override;
  // Pass an open transaction here, otherwise the share lock is gone before the caller can rely on
  // it.
  util::Result<entities::Category> GetByIDForShare(db::Executor& tx, const util::Uuid& id) override;
  util::Result<std::vector<entities::Category>> GetByOrganization(
      const util::Uuid& organization_id) override;
  util::Result<std::vector<entities::Category>> GetByBusinessType(
      const std::string& business_type) override;
  util::Result<entities::Category> GetByName(const util::Uuid& organization_id,
                                             const std::string& name) override;
  util::Result<bool> ExistsByName(const util::Uuid& organization_id, const std::string& name,
                                  const std::optional<util::Uuid>& exclude_id) override;
  util::Status Update(entities::Category& category) override;
  util::Status Delete(const util::Uuid& id) override;
  util::Result<Page<entities::Category>> List(const db::Filters& filters, int limit,
                                              std::int64_t offset) override;
  util::Result<std::int64_t> Count(const db::Filters& filters) override;

 private:
  std::shared_ptr<db::Database> db_;
};

}  // namespace repository
