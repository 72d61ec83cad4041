/*
 * Checks the requests that create, update and list users or change a password, along with a bare
 * user id. Each method returns at its first broken rule, so the order of the statements is the
 * order of the answers. Create and update end in a shared template for stored lengths and the
 * permissions size, and they share the list of assignable roles with the list filter. The checks
 * read only the request and look nothing up.
 */
#include "internal/validator/user_validator.h"

#include <array>
#include <string_view>

#include "internal/constants/error_codes.h"
#include "internal/entities/user.h"
#include "internal/util/paging.h"
#include "internal/util/string_util.h"
#include "internal/validator/validator_helpers.h"

namespace validator {
namespace {

// The minimum for a password set on create; changing a password asks for the longer one below.
constexpr std::size_t kMinPasswordBytes = 6;
constexpr std::size_t kMinNewPasswordBytes = 8;
// The columns' lengths.
constexpr std::size_t kMaxNameLength = 255;
constexpr std::size_t kMaxEmailLength = 255;

// "superadmin" is left out on purpose: it cannot be given through the API.
bool IsAssignableRole(std::string_view role) {
  // The role is compared whole and untrimmed, so a padded role is unknown even though it passes
  // the blank test of the callers.
  constexpr std::array<std::string_view, 4> kRoles = {
      entities::kRoleAdmin, entities::kRoleManager, entities::kRoleCashier, entities::kRoleWaiter};
  for (const std::string_view known : kRoles) {
    if (role == known) return true;
  }
  return false;
}

// What create and update store beyond the checks of their own: the texts
// within their columns, the permissions object within the metadata bound.
template <typename Request>
Check StoredTexts(const Request& request) {
  // A template because create and update are separate request types with these same three fields.
  return FirstFailure({TextFits("name", request.name, kMaxNameLength),
                       TextFits("email", request.email, kMaxEmailLength),
                       MetadataSize("permissions", request.permissions)});
}

}  // namespace

Check UserValidatorImpl::ValidateCreateUser(const contract::CreateUserRequest& request) const {
  if (request.organization_id.IsNil()) return Missing("organization_id is required");
  // Blank is tested before the format so that an empty email is reported as missing, not as
  // malformed.
  if (util::TrimSpace(request.email).empty()) return Missing("email is required");
  if (!isValidEmail(request.email)) return Invalid("email format is invalid");
  if (util::TrimSpace(request.password).empty()) return Missing("password is required");
  // The length is that of the password as sent. Six spaces would reach it, but the blank test
  // above has refused them.
  if (request.password.size() < kMinPasswordBytes) {
    return Invalid("password must be at least 6 characters");
  }
  if (util::TrimSpace(request.role).empty()) return Missing("role is required");
  if (!IsAssignableRole(request.role)) return Invalid("invalid user role");
  // After every other rule, so that a request refused before still answers as it did.
  return StoredTexts(request);
}

Check UserValidatorImpl::ValidateUpdateUser(const contract::UpdateUserRequest& request) const {
  // Asks only whether a field was sent, so is_active set to false counts as an update.
  if (!request.name && !request.email && !request.role && !request.outlet_id &&
      !request.is_active && !request.permissions) {
    return Missing("at least one field must be provided for update");
  }
  // A field that is sent must hold a usable value; one left out skips its checks.
  if (request.email) {
    if (util::TrimSpace(*request.email).empty()) return Invalid("email cannot be empty");
    if (!isValidEmail(*request.email)) return Invalid("email format is invalid");
  }
  if (request.role) {
    if (util::TrimSpace(*request.role).empty()) return Invalid("role cannot be empty");
    if (!IsAssignableRole(*request.role)) return Invalid("invalid user role");
  }
  return StoredTexts(request);
}

Check UserValidatorImpl::ValidateListUsers(const contract::ListUsersRequest& request) const {
  if (request.page < 1) return Invalid("page must be greater than 0");
  if (request.limit < 1) return Invalid("limit must be greater than 0");
  // The number in the message is written out and has to follow util::kMaxLimit.
  if (request.limit > util::kMaxLimit) return Invalid("limit cannot exceed 100");
  // The filter accepts the same roles that can be assigned, so "superadmin" is refused here too.
  if (request.role && !IsAssignableRole(*request.role)) return Invalid("invalid user role filter");
  return Passed();
}

Check UserValidatorImpl::ValidateChangePassword(
    const contract::ChangePasswordRequest& request) const {
  // Only its presence is checked; whether it is the user's password is not decided here.
  if (util::TrimSpace(request.current_password).empty())
    return Missing("current_password is required");
  if (util::TrimSpace(request.new_password).empty()) return Missing("new_password is required");
  if (request.new_password.size() < kMinNewPasswordBytes) {
    return Invalid("new_password must be at least 8 characters");
  }
  // Compares both texts as sent, so a difference in case or spacing makes the new password a
  // different one.
  if (request.new_password == request.current_password) {
    return Invalid("new password must be different from current password");
  }
  return Passed();
}

// Only a nil id is refused; whether such a user exists is not checked.
Check UserValidatorImpl::ValidateUserID(const util::Uuid& id) const {
  if (id.IsNil()) return Missing("user_id is required");
  return Passed();
}

}  // namespace validator
