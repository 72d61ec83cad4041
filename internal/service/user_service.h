#pragma once

#include <memory>

#include "internal/contract/user_contract.h"
#include "internal/processor/user_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// The user endpoints' service: wire records in and out, errors as the
// processor gives them. Every operation stays inside the caller's organization
// (the scope).
class UserService {
 public:
  virtual ~UserService() = default;

  // The new user joins the scope's organization, whatever the body names.
  virtual util::Result<contract::UserResponse> CreateUser(
      const util::OrganizationScope& scope, const contract::CreateUserRequest& request) = 0;
  virtual util::Result<contract::UserResponse> UpdateUser(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateUserRequest& request) = 0;
  virtual util::Status DeleteUser(const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  virtual util::Result<contract::UserResponse> GetUser(const util::OrganizationScope& scope,
                                                       const util::Uuid& id) = 0;
  virtual util::Result<contract::ListUsersResponse> ListUsers(
      const util::OrganizationScope& scope, const contract::ListUsersRequest& request) = 0;
  virtual util::Status ChangePassword(const util::OrganizationScope& scope, const util::Uuid& id,
                                      const contract::ChangePasswordRequest& request) = 0;
  virtual util::Status ActivateUser(const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  virtual util::Status DeactivateUser(const util::OrganizationScope& scope,
                                      const util::Uuid& id) = 0;
};

class UserServiceImpl final : public UserService {
 public:
  // Shares the processor with whoever else holds it and expects a non-null pointer, since no
  // operation checks.
  explicit UserServiceImpl(std::shared_ptr<processor::UserProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<contract::UserResponse> CreateUser(
      const util::OrganizationScope& scope, const contract::CreateUserRequest& request) override;
  util::Result<contract::UserResponse> UpdateUser(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateUserRequest& request) override;
  util::Status DeleteUser(const util::OrganizationScope& scope, const util::Uuid& id) override;
  util::Result<contract::UserResponse> GetUser(const util::OrganizationScope& scope,
                                               const util::Uuid& id) override;
  util::Result<contract::ListUsersResponse> ListUsers(
      const util::OrganizationScope& scope, const contract::ListUsersRequest& request) override;
  util::Status ChangePassword(const util::OrganizationScope& scope, const util::Uuid& id,
                              const contract::ChangePasswordRequest& request) override;
  util::Status ActivateUser(const util::OrganizationScope& scope, const util::Uuid& id) override;
  util::Status DeactivateUser(const util::OrganizationScope& scope, const util::Uuid& id) override;

 private:
  // The only data member, set at construction; the service itself caches no users.
  std::shared_ptr<processor::UserProcessor> processor_;
};

}  // namespace service
