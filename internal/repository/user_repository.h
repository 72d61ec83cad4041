#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "internal/db/database.h"
#include "internal/entities/user.h"
#include "internal/repository/page.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// Hears a reloaded token holder (or the failure to read it); an error refuses.
using TokenHolderJudge = std::function<util::Status(util::Result<entities::TokenHolder>)>;

// The users of the scope's organization; the optional fields narrow the list
// by equality, and a caller names only those it narrows by.
struct UserFilter {
  std::optional<std::string> role = std::nullopt;
  std::optional<util::Uuid> outlet_id = std::nullopt;
  std::optional<bool> is_active = std::nullopt;
};

// Every operation on a user by id takes the caller's organization scope: a
// user of another organization is not found. Three operations have no caller
// organization and reach every user: GetByEmail (sign-in, and the e-mail being
// the sign-in name of all organizations), GetByIDInAnyOrganization (the token
// endpoints answer with the token's own user, whatever organization the token
// names) and CreateWithoutOrganization (the create-superadmin command).
class UserRepository {
 public:
  virtual ~UserRepository() = default;

  // Inserts the row into the scope's organization; a nil id gets a fresh UUID
  // and the time stamps are set. A second row with the same e-mail fails with
  // a unique-violation error.
  virtual util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::User& user) = 0;
  // Create for a superadmin, who belongs to no organization: the row holds the nil id.
  virtual util::Status CreateWithoutOrganization(db::Executor& executor, entities::User& user) = 0;
  virtual util::Result<entities::User> GetByID(db::Executor& executor,
                                               const util::OrganizationScope& scope,
                                               const util::Uuid& id) = 0;
  // GetByID inside tx, holding the row locked (FOR UPDATE) until tx ends.
  virtual util::Result<entities::User> GetByIDForUpdate(db::Executor& tx,
                                                        const util::OrganizationScope& scope,
                                                        const util::Uuid& id) = 0;
  virtual util::Result<entities::User> GetByIDInAnyOrganization(db::Executor& executor,
                                                                const util::Uuid& id) = 0;
  // The token guard's read on every guarded request: only the columns it uses,
  // by the token's user claim in the scope of its organization claim.
  virtual util::Result<entities::TokenHolder> GetTokenHolder(db::Executor& executor,
                                                             const util::OrganizationScope& scope,
                                                             const util::Uuid& id) = 0;
  // GetTokenHolder deferred (db::Database::DeferCheck): judge hears the
  // holder when the request's next read carries the statement, or when the
  // check is settled.
  virtual std::unique_ptr<db::DeferredCheck> DeferTokenHolder(db::Database& db,
                                                              const util::OrganizationScope& scope,
                                                              const util::Uuid& id,
                                                              TokenHolderJudge judge) = 0;
  virtual util::Result<entities::User> GetByEmail(db::Executor& executor,
                                                  const std::string& email) = 0;
  // Whole-row save by id inside the scope's organization, except the password
  // hash (UpdatePassword owns it) and the organization; sets updated_at.
  // "record not found" when the row is gone.
  virtual util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::User& user) = 0;
  virtual util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                              const util::Uuid& id) = 0;
  virtual util::Status UpdatePassword(db::Executor& executor, const util::OrganizationScope& scope,
                                      const util::Uuid& id, const std::string& password_hash) = 0;
  virtual util::Status UpdateActiveStatus(db::Executor& executor,
                                          const util::OrganizationScope& scope,
                                          const util::Uuid& id, bool is_active) = 0;
  virtual util::Result<Page<entities::User>> List(db::Executor& executor,
                                                  const util::OrganizationScope& scope,
                                                  const UserFilter& filter, int limit,
                                                  std::int64_t offset) = 0;
};

class UserRepositoryImpl final : public UserRepository {
 public:
  explicit UserRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::User& user) override;
  util::Status CreateWithoutOrganization(db::Executor& executor, entities::User& user) override;
  util::Result<entities::User> GetByID(db::Executor& executor, const util::OrganizationScope& scope,
                                       const util::Uuid& id) override;
  util::Result<entities::User> GetByIDForUpdate(db::Executor& tx,
                                                const util::OrganizationScope& scope,
                                                const util::Uuid& id) override;
  util::Result<entities::User> GetByIDInAnyOrganization(db::Executor& executor,
                                                        const util::Uuid& id) override;
  util::Result<entities::TokenHolder> GetTokenHolder(db::Executor& executor,
                                                     const util::OrganizationScope& scope,
                                                     const util::Uuid& id) override;
  std::unique_ptr<db::DeferredCheck> DeferTokenHolder(db::Database& db,
                                                      const util::OrganizationScope& scope,
                                                      const util::Uuid& id,
                                                      TokenHolderJudge judge) override;
  util::Result<entities::User> GetByEmail(db::Executor& executor,
                                          const std::string& email) override;
  util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::User& user) override;
  util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                      const util::Uuid& id) override;
  util::Status UpdatePassword(db::Executor& executor, const util::OrganizationScope& scope,
                              const util::Uuid& id, const std::string& password_hash) override;
  util::Status UpdateActiveStatus(db::Executor& executor, const util::OrganizationScope& scope,
                                  const util::Uuid& id, bool is_active) override;
  util::Result<Page<entities::User>> List(db::Executor& executor,
                                          const util::OrganizationScope& scope,
                                          const UserFilter& filter, int limit,
                                          std::int64_t offset) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

}  // namespace repository
