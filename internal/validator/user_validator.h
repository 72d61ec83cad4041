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

  virtual std::optional<ValidationFailure> ValidateCreateUser(
      const contract::CreateUserRequest& request) const = 0;
  virtual std::optional<ValidationFailure> ValidateUpdateUser(
      const contract::UpdateUserRequest& request) const = 0;
  virtual std::optional<ValidationFailure> ValidateListUsers(
      const contract::ListUsersRequest& request) const = 0;
  virtual std::optional<ValidationFailure> ValidateChangePassword(
      const contract::ChangePasswordRequest& request) const = 0;
  // The all-zero id of a path means "absent".
  virtual std::optional<ValidationFailure> ValidateUserID(const util::Uuid& id) const = 0;
};

class UserValidatorImpl final : public UserValidator {
 public:
  std::optional<ValidationFailure> ValidateCreateUser(
      const contract::CreateUserRequest& request) const override;
  std::optional<ValidationFailure> ValidateUpdateUser(
      const contract::UpdateUserRequest& request) const override;
  std::optional<ValidationFailure> ValidateListUsers(
      const contract::ListUsersRequest& request) const override;
  std::optional<ValidationFailure> ValidateChangePassword(
      const contract::ChangePasswordRequest& request) const override;
  std::optional<ValidationFailure> ValidateUserID(const util::Uuid& id) const override;
};

}  // namespace validator
