#pragma once

#include <memory>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/user.h"
#include "internal/repository/page.h"
#include "internal/util/result.h"

namespace repository {

class UserRepository {
 public:
  virtual ~UserRepository() = default;

  // Inserts the row; a nil id gets a fresh UUID and the time stamps are set.
  // A second row with the same e-mail fails with a unique-violation error.
  virtual util::Status Create(entities::User& user) = 0;
  virtual util::Status Create(db::Executor& tx, entities::User& user) = 0;
  virtual util::Result<entities::User> GetByID(const util::Uuid& id) = 0;
  virtual util::Result<entities::User> GetByEmail(const std::string& email) = 0;
  virtual util::Result<std::vector<entities::User>> GetByOrganizationID(
      const util::Uuid& organization_id) = 0;
  virtual util::Result<std::vector<entities::User>> GetByRole(const std::string& role) = 0;
  virtual util::Result<std::vector<entities::User>> GetActiveUsers(
      const util::Uuid& organization_id) = 0;
  // Whole-row save by id, except the password hash (UpdatePassword owns it); sets
  // updated_at. "record not found" when the row is gone.
  virtual util::Status Update(entities::User& user) = 0;
  virtual util::Status Delete(const util::Uuid& id) = 0;
  virtual util::Status UpdatePassword(const util::Uuid& id, const std::string& password_hash) = 0;
  virtual util::Status UpdateActiveStatus(const util::Uuid& id, bool is_active) = 0;
  // Filter names: id, organization_id, outlet_id, name, email, role, is_active.
  virtual util::Result<Page<entities::User>> List(const db::Filters& filters, int limit,
                                                  std::int64_t offset) = 0;
  virtual util::Result<std::int64_t> Count(const db::Filters& filters) = 0;
};

class UserRepositoryImpl final : public UserRepository {
 public:
  explicit UserRepositoryImpl(std::shared_ptr<db::Database> database) : db_(std::move(database)) {}

  util::Status Create(entities::User& user) override;
  util::Status Create(db::Executor& tx, entities::User& user) override;
  util::Result<entities::User> GetByID(const util::Uuid& id) override;
  util::Result<entities::User> GetByEmail(const std::string& email) override;
  util::Result<std::vector<entities::User>> GetByOrganizationID(
      const util::Uuid& organization_id) override;
  util::Result<std::vector<entities::User>> GetByRole(const std::string& role) override;
  util::Result<std::vector<entities::User>> GetActiveUsers(
      const util::Uuid& organization_id) override;
  util::Status Update(entities::User& user) override;
  util::Status Delete(const util::Uuid& id) override;
  util::Status UpdatePassword(const util::Uuid& id, const std::string& password_hash) override;
  util::Status UpdateActiveStatus(const util::Uuid& id, bool is_active) override;
  util::Result<Page<entities::User>> List(const db::Filters& filters, int limit,
                                          std::int64_t offset) override;
  util::Result<std::int64_t> Count(const db::Filters& filters) override;

 private:
  std::shared_ptr<db::Database> db_;
};

}  // namespace repository
