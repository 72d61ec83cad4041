#pragma once

#include <memory>
#include <string>

#include "internal/db/database.h"
#include "internal/entities/user.h"
#include "internal/models/user_model.h"
#include "internal/repository/organization_repository.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/user_repository.h"
#include "internal/util/result.h"

namespace processor {

// The rules of users. Every operation on a user addressed by a caller takes the
// caller's organization: a user of another organization is handled exactly
// like an unknown id ("user not found: record not found").
class UserProcessor {
 public:
  virtual ~UserProcessor() = default;

  virtual util::Result<models::UserResponse> CreateUser(
      const models::CreateUserRequest& request) = 0;
  virtual util::Result<models::UserResponse> UpdateUser(
      const util::Uuid& organization_id, const util::Uuid& id,
      const models::UpdateUserRequest& request) = 0;
  virtual util::Status DeleteUser(const util::Uuid& organization_id, const util::Uuid& id) = 0;
  virtual util::Result<models::UserResponse> GetOrganizationUser(const util::Uuid& organization_id,
                                                                 const util::Uuid& id) = 0;
  // The user as stored now, whatever the organization: the token endpoints' answer.
  virtual util::Result<models::UserResponse> GetUserByID(const util::Uuid& id) = 0;
  // What the token guard needs of the token's user, in the token's organization.
  virtual util::Result<entities::TokenHolder> GetTokenHolder(const util::Uuid& organization_id,
                                                             const util::Uuid& id) = 0;
  virtual util::Result<models::UserResponse> GetUserByEmail(const std::string& email) = 0;
  // The row with its password hash, for sign-in.
  virtual util::Result<entities::User> GetUserEntityByEmail(const std::string& email) = 0;
  virtual util::Result<models::ListUsersResponse> ListUsers(
      const models::ListUsersRequest& request) = 0;
  virtual util::Status ChangePassword(const util::Uuid& organization_id, const util::Uuid& id,
                                      const models::ChangePasswordRequest& request) = 0;
  virtual util::Status ActivateUser(const util::Uuid& organization_id, const util::Uuid& id) = 0;
  virtual util::Status DeactivateUser(const util::Uuid& organization_id, const util::Uuid& id) = 0;
};

}  // namespace processor

namespace processor {

class UserProcessorImpl final : public UserProcessor {
 public:
  UserProcessorImpl(std::shared_ptr<db::Database> db,
                    std::shared_ptr<repository::UserRepository> users,
                    std::shared_ptr<repository::OrganizationRepository> organizations,
                    std::shared_ptr<repository::OutletRepository> outlets)
      : db_(std::move(db)),
        users_(std::move(users)),
        organizations_(std::move(organizations)),
        outlets_(std::move(outlets)) {}

  util::Result<models::UserResponse> CreateUser(const models::CreateUserRequest& request) override;
  util::Result<models::UserResponse> UpdateUser(const util::Uuid& organization_id,
                                                const util::Uuid& id,
                                                const models::UpdateUserRequest& request) override;
  util::Status DeleteUser(const util::Uuid& organization_id, const util::Uuid& id) override;
  util::Result<models::UserResponse> GetOrganizationUser(const util::Uuid& organization_id,
                                                         const util::Uuid& id) override;
  util::Result<models::UserResponse> GetUserByID(const util::Uuid& id) override;
  util::Result<entities::TokenHolder> GetTokenHolder(const util::Uuid& organization_id,
                                                     const util::Uuid& id) override;
  util::Result<models::UserResponse> GetUserByEmail(const std::string& email) override;
  util::Result<entities::User> GetUserEntityByEmail(const std::string& email) override;
  util::Result<models::ListUsersResponse> ListUsers(
      const models::ListUsersRequest& request) override;
  util::Status ChangePassword(const util::Uuid& organization_id, const util::Uuid& id,
                              const models::ChangePasswordRequest& request) override;
  util::Status ActivateUser(const util::Uuid& organization_id, const util::Uuid& id) override;
  util::Status DeactivateUser(const util::Uuid& organization_id, const util::Uuid& id) override;

 private:
  // An outlet of this organization; "outlet not found: record not found" otherwise.
  util::Status CheckOutletOfOrganization(db::Executor& executor, const util::Uuid& organization_id,
                                         const util::Uuid& outlet_id);

  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::UserRepository> users_;
  std::shared_ptr<repository::OrganizationRepository> organizations_;
  std::shared_ptr<repository::OutletRepository> outlets_;
};

}  // namespace processor
