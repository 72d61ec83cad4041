#include "internal/transformer/user_transformer.h"

namespace transformer {

contract::UserResponse UserModelToContract(const models::UserResponse& user) {
  contract::UserResponse out;
  out.id = user.id.ToString();
  out.organization_id = user.organization_id.ToString();
  if (user.outlet_id.has_value()) out.outlet_id = user.outlet_id->ToString();
  out.name = user.name;
  out.email = user.email;
  out.role = user.role;
  out.permissions = user.permissions.is_null() ? models::Json::object() : user.permissions;
  out.is_active = user.is_active;
  out.created_at = util::FormatRfc3339(user.created_at);
  out.updated_at = util::FormatRfc3339(user.updated_at);
  return out;
}

}  // namespace transformer
