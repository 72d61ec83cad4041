#pragma once

#include <memory>
#include <string>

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

  virtual util::Result<models::UserResponse> CreateUser(const models::CreateUserRequest& request) = 0;
  virtual util::Result<models::UserResponse> UpdateUser(const util::Uuid& organization_id,
                                                        const util::Uuid& id,
                                                        const models::UpdateUserRequest& request) = 0;
  virtual util::Status DeleteUser(const util::Uuid& organization_id, const util::Uuid& id) = 0;
  virtual util::Result<models::UserResponse> GetOrganizationUser(const util::Uuid& organization_id,
                                                                 const util::Uuid& id) = 0;
  // The user as stored now, whatever the organization: the token check.
  virtual util::Result<models::UserResponse> GetUserByID(const util::Uuid& id) = 0;
  virtual util::Result<models::UserResponse> GetUserByEmail(const std::string& email) = 0;
  // The row with its password hash, for sign-in.
  virtual util::Result<entities::User> GetUserEntityByEmail(const std::string& email) = 0;
  virtual util::Result<models::ListUsersResponse> ListUsers(const models::ListUsersRequest& request) = 0;
  virtual util::Status ChangePassword(const util::Uuid& organization_id, const util::Uuid& id,
                                      const models::ChangePasswordRequest& request) = 0;
  virtual util::Status ActivateUser(const util::Uuid& organization_id, const util::Uuid& id) = 0;
  virtual util::Status DeactivateUser(const util::Uuid& organization_id, const util::Uuid& id) = 0;
};

}  // namespace processor
