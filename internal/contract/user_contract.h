#pragma once

#include <optional>
#include <string>

#include "internal/contract/response.h"

namespace contract {

// The user as clients see it; the password hash never leaves the server.
struct UserResponse {
  std::string id;
  std::string organization_id;
  std::optional<std::string> outlet_id;  // null when the user is tied to no outlet
  std::string name;
  std::string email;
  std::string role;
  Json permissions = Json::object();
  bool is_active = true;
  std::string created_at;  // RFC 3339
  std::string updated_at;

  Json ToJson() const;
};

}  // namespace contract
