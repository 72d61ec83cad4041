/*
 * Copies a user row into its API model. Only the fields assigned here go out, so a new user column
 * stays internal until it is added.
 */
#include "internal/mappers/user_mapper.h"

namespace mappers {

models::UserResponse UserEntityToModel(const entities::User& user) {
  models::UserResponse out;
  out.id = user.id;
  out.organization_id = user.organization_id;
  out.outlet_id = user.outlet_id;
  out.name = user.name;
  out.email = user.email;
  out.role = user.role;
  out.permissions = user.permissions;
  out.is_active = user.is_active;
  out.created_at = user.created_at;
  out.updated_at = user.updated_at;
  return out;
}

}  // namespace mappers
