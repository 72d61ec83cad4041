/*
 * Declares the checks for user accounts: creation, update, listing, password change and the id on
 * its own. The interface separates callers from the final implementation, which has no data
 * members and so carries nothing from one check to the next. The request checks do not look at the
 * user's id, so a caller that needs it checked must call ValidateUserID as well.
 */
#pragma once

#include <optional>
#include <string>

#include "internal/contract/user_contract.h"
#include "internal/util/uuid.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// Each check returns the first failure, or nullopt when the request passes.
class UserValidator {
 public:
  virtual ~UserValidator() = default;

  virtual Check ValidateCreateUser(const contract::CreateUserRequest& request) const = 0;
  virtual Check ValidateUpdateUser(const contract::UpdateUserRequest& request) const = 0;
  virtual Check ValidateListUsers(const contract::ListUsersRequest& request) const = 0;
  virtual Check ValidateChangePassword(const contract::ChangePasswordRequest& request) const = 0;
  // The all-zero id of a path means "absent".
  virtual Check ValidateUserID(const util::Uuid& id) const = 0;
};

class UserValidatorImpl final : public UserValidator {
 public:
  Check ValidateCreateUser(const contract::CreateUserRequest& request) const override;
  Check ValidateUpdateUser(const contract::UpdateUserRequest& request) const override;
  Check ValidateListUsers(const contract::ListUsersRequest& request) const override;
  Check ValidateChangePassword(const contract::ChangePasswordRequest& request) const override;
  Check ValidateUserID(const util::Uuid& id) const override;
};

}  // namespace validator
