/*
 * Maps users between the wire contract and the models, in both directions. Answers are built field
 * by field, with ids and timestamps turned into text, and a page of users repeats that conversion
 * for each item. Requests are copied without checks or defaults, so what the client sent, or left
 * out, reaches the code behind the models as it was.
 */
#include "internal/transformer/user_transformer.h"

namespace transformer {

contract::UserResponse UserModelToContract(const models::UserResponse& user) {
  contract::UserResponse out;
  out.id = user.id.ToString();
  out.organization_id = user.organization_id.ToString();
  // Tested before the id is turned into text: a user without an outlet leaves the field at its
  // default, and dereferencing the empty optional would be undefined behaviour.
  if (user.outlet_id.has_value()) out.outlet_id = user.outlet_id->ToString();
  out.name = user.name;
  out.email = user.email;
  out.role = user.role;
  out.permissions = user.permissions;
  out.is_active = user.is_active;
  out.created_at = util::FormatRfc3339(user.created_at);
  out.updated_at = util::FormatRfc3339(user.updated_at);
  return out;
}

contract::ListUsersResponse ListUsersModelToContract(const models::ListUsersResponse& list) {
  contract::ListUsersResponse out;
  out.users.reserve(list.items.size());
  for (const models::UserResponse& user : list.items)
    out.users.push_back(UserModelToContract(user));
  // Paging sits in a nested pagination object here, whereas the outlet and product lists put it
  // beside their items.
  out.pagination.total_count = list.total;
  out.pagination.page = list.page;
  out.pagination.limit = list.limit;
  out.pagination.total_pages = list.total_pages;
  return out;
}

// No organization is set in this step; the new user's has to come from elsewhere than this
// conversion.
models::CreateUserRequest CreateUserRequestToModel(const contract::CreateUserRequest& request) {
  models::CreateUserRequest out;
  out.outlet_id = request.outlet_id;
  out.name = request.name;
  out.email = request.email;
  // Handed on as received: this step neither checks nor hashes it.
  out.password = request.password;
  out.role = request.role;
  out.permissions = request.permissions;
  return out;
}

models::UpdateUserRequest UpdateUserRequestToModel(const contract::UpdateUserRequest& request) {
  models::UpdateUserRequest out;
  out.name = request.name;
  out.email = request.email;
  out.role = request.role;
  out.outlet_id = request.outlet_id;
  out.is_active = request.is_active;
  out.permissions = request.permissions;
  return out;
}

models::ChangePasswordRequest ChangePasswordRequestToModel(
    const contract::ChangePasswordRequest& request) {
  // Filled by position, current password first; swapping the two would hand the old one on as the
  // new.
  return models::ChangePasswordRequest{request.current_password, request.new_password};
}

models::ListUsersRequest ListUsersRequestToModel(const contract::ListUsersRequest& request) {
  models::ListUsersRequest out;
  out.page = request.page;
  out.limit = request.limit;
  out.role = request.role;
  out.outlet_id = request.outlet_id;
  out.is_active = request.is_active;
  return out;
}

}  // namespace transformer
