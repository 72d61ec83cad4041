#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "internal/db/database.h"
#include "internal/entities/user.h"
#include "internal/models/user_model.h"
#include "internal/repository/organization_repository.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/user_repository.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace processor {

// The rules of users. Every operation on a user addressed by a caller takes the
// caller's organization scope: a user of another organization is handled
// exactly like an unknown id ("user not found: record not found").
class UserProcessor {
 public:
  // Virtual so that an implementation can be destroyed through a pointer to this interface.
  virtual ~UserProcessor() = default;

  virtual util::Result<models::UserResponse> CreateUser(
      const util::OrganizationScope& scope, const models::CreateUserRequest& request) = 0;
  virtual util::Result<models::UserResponse> UpdateUser(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::UpdateUserRequest& request) = 0;
  virtual util::Status DeleteUser(const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  virtual util::Result<models::UserResponse> GetUser(const util::OrganizationScope& scope,
                                                     const util::Uuid& id) = 0;
  // The user as stored now, whatever the organization: the token endpoints' answer.
  virtual util::Result<models::UserResponse> GetUserInAnyOrganization(const util::Uuid& id) = 0;
  // What the token guard needs of the token's user, in the token's organization.
  virtual util::Result<entities::TokenHolder> GetTokenHolder(const util::OrganizationScope& scope,
                                                             const util::Uuid& id) = 0;
  // GetTokenHolder deferred to travel with the request's next read
  // (db::Database::DeferCheck); judge hears what GetTokenHolder would answer.
  virtual std::unique_ptr<db::DeferredCheck> DeferTokenHolder(
      const util::OrganizationScope& scope, const util::Uuid& id,
      repository::TokenHolderJudge judge) = 0;
  // The row with its password hash, for sign-in: the e-mail names one user of
  // all organizations.
  virtual util::Result<entities::User> GetUserEntityByEmail(const std::string& email) = 0;
  virtual util::Result<models::ListUsersResponse> ListUsers(
      const util::OrganizationScope& scope, const models::ListUsersRequest& request) = 0;
  virtual util::Status ChangePassword(const util::OrganizationScope& scope, const util::Uuid& id,
                                      const models::ChangePasswordRequest& request) = 0;
  virtual util::Status ActivateUser(const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  virtual util::Status DeactivateUser(const util::OrganizationScope& scope,
                                      const util::Uuid& id) = 0;
};

}  // namespace processor

namespace processor {

class UserProcessorImpl final : public UserProcessor {
 public:
  // The pointers are taken by value and moved into place, so the object shares ownership of its
  // collaborators. None may be null, because the methods dereference them without a check.
  UserProcessorImpl(std::shared_ptr<db::Database> db,
                    std::shared_ptr<repository::UserRepository> users,
                    std::shared_ptr<repository::OrganizationRepository> organizations,
                    std::shared_ptr<repository::OutletRepository> outlets)
      : db_(std::move(db)),
        users_(std::move(users)),
        organizations_(std::move(organizations)),
        outlets_(std::move(outlets)) {}

  util::Result<models::UserResponse> CreateUser(const util::OrganizationScope& scope,
                                                const models::CreateUserRequest& request) override;
  util::Result<models::UserResponse> UpdateUser(const util::OrganizationScope& scope,
                                                const util::Uuid& id,
                                                const models::UpdateUserRequest& request) override;
  util::Status DeleteUser(const util::OrganizationScope& scope, const util::Uuid& id) override;
  util::Result<models::UserResponse> GetUser(const util::OrganizationScope& scope,
                                             const util::Uuid& id) override;
  util::Result<models::UserResponse> GetUserInAnyOrganization(const util::Uuid& id) override;
  util::Result<entities::TokenHolder> GetTokenHolder(const util::OrganizationScope& scope,
                                                     const util::Uuid& id) override;
  std::unique_ptr<db::DeferredCheck> DeferTokenHolder(const util::OrganizationScope& scope,
                                                      const util::Uuid& id,
                                                      repository::TokenHolderJudge judge) override;
  util::Result<entities::User> GetUserEntityByEmail(const std::string& email) override;
  util::Result<models::ListUsersResponse> ListUsers(
      const util::OrganizationScope& scope, const models::ListUsersRequest& request) override;
  util::Status ChangePassword(const util::OrganizationScope& scope, const util::Uuid& id,
                              const models::ChangePasswordRequest& request) override;
  util::Status ActivateUser(const util::OrganizationScope& scope, const util::Uuid& id) override;
  util::Status DeactivateUser(const util::OrganizationScope& scope, const util::Uuid& id) override;

 private:
  // An outlet of this organization; "outlet not found: record not found" otherwise.
  util::Status CheckOutletOfOrganization(db::Executor& executor,
                                         const util::OrganizationScope& scope,
                                         const util::Uuid& outlet_id);
  // Activation and deactivation: the flag alone is written, after the user is found.
  util::Status SetActive(const util::OrganizationScope& scope, const util::Uuid& id, bool is_active,
                         std::string_view failed);

  // Passed as the executor to the repository calls; the methods open no transaction of their own.
  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::UserRepository> users_;
  // Needed by CreateUser and ListUsers, to tell an unknown organization from an empty one.
  std::shared_ptr<repository::OrganizationRepository> organizations_;
  // Used through CheckOutletOfOrganization only.
  std::shared_ptr<repository::OutletRepository> outlets_;
};

}  // namespace processor
