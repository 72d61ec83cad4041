#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "internal/db/database.h"
#include "internal/entities/user.h"
#include "internal/repository/page.h"
#include "internal/util/clock.h"
#include "internal/util/result.h"

namespace repository {

// The users of one organization; the optional fields narrow the list by
// equality, and a caller names only those it narrows by.
struct UserFilter {
  util::Uuid organization_id;
  std::optional<std::string> role = std::nullopt;
  std::optional<util::Uuid> outlet_id = std::nullopt;
  std::optional<bool> is_active = std::nullopt;
};

// Every operation on a user by id names the caller's organization: a user of
// another organization is not found. Two reads have no caller organization
// and reach every user: GetByEmail (sign-in, and the e-mail being the
// sign-in name of all organizations) and GetByIDInAnyOrganization (the token
// endpoints answer with the token's own user, whatever organization the
// token names).
class UserRepository {
 public:
  virtual ~UserRepository() = default;

  // Inserts the row; a nil id gets a fresh UUID and the time stamps are set.
  // A second row with the same e-mail fails with a unique-violation error.
  virtual util::Status Create(db::Executor& executor, entities::User& user) = 0;
  virtual util::Result<entities::User> GetByID(db::Executor& executor,
                                               const util::Uuid& organization_id,
                                               const util::Uuid& id) = 0;
  // GetByID inside tx, holding the row locked (FOR UPDATE) until tx ends.
  virtual util::Result<entities::User> GetByIDForUpdate(db::Executor& tx,
                                                        const util::Uuid& organization_id,
                                                        const util::Uuid& id) = 0;
  virtual util::Result<entities::User> GetByIDInAnyOrganization(db::Executor& executor,
                                                                const util::Uuid& id) = 0;
  // The token guard's read on every guarded request: only the columns it uses,
  // by the token's user and organization claims.
  virtual util::Result<entities::TokenHolder> GetTokenHolder(db::Executor& executor,
                                                             const util::Uuid& organization_id,
                                                             const util::Uuid& id) = 0;
  virtual util::Result<entities::User> GetByEmail(db::Executor& executor,
                                                  const std::string& email) = 0;
  // Whole-row save by id inside the user's own organization (user.organization_id),
  // except the password hash (UpdatePassword owns it); sets updated_at.
  // "record not found" when the row is gone.
  virtual util::Status Update(db::Executor& executor, entities::User& user) = 0;
  virtual util::Status Delete(db::Executor& executor, const util::Uuid& organization_id,
                              const util::Uuid& id) = 0;
  virtual util::Status UpdatePassword(db::Executor& executor, const util::Uuid& organization_id,
                                      const util::Uuid& id, const std::string& password_hash) = 0;
  virtual util::Status UpdateActiveStatus(db::Executor& executor, const util::Uuid& organization_id,
                                          const util::Uuid& id, bool is_active) = 0;
  virtual util::Result<Page<entities::User>> List(db::Executor& executor, const UserFilter& filter,
                                                  int limit, std::int64_t offset) = 0;
};

class UserRepositoryImpl final : public UserRepository {
 public:
  explicit UserRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, entities::User& user) override;
  util::Result<entities::User> GetByID(db::Executor& executor, const util::Uuid& organization_id,
                                       const util::Uuid& id) override;
  util::Result<entities::User> GetByIDForUpdate(db::Executor& tx, const util::Uuid& organization_id,
                                                const util::Uuid& id) override;
  util::Result<entities::User> GetByIDInAnyOrganization(db::Executor& executor,
                                                        const util::Uuid& id) override;
  util::Result<entities::TokenHolder> GetTokenHolder(db::Executor& executor,
                                                     const util::Uuid& organization_id,
                                                     const util::Uuid& id) override;
  util::Result<entities::User> GetByEmail(db::Executor& executor,
                                          const std::string& email) override;
  util::Status Update(db::Executor& executor, entities::User& user) override;
  util::Status Delete(db::Executor& executor, const util::Uuid& organization_id,
                      const util::Uuid& id) override;
  util::Status UpdatePassword(db::Executor& executor, const util::Uuid& organization_id,
                              const util::Uuid& id, const std::string& password_hash) override;
  util::Status UpdateActiveStatus(db::Executor& executor, const util::Uuid& organization_id,
                                  const util::Uuid& id, bool is_active) override;
  util::Result<Page<entities::User>> List(db::Executor& executor, const UserFilter& filter,
                                          int limit, std::int64_t offset) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

}  // namespace repository
