#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "internal/models/list_page.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace models {

using Json = nlohmann::ordered_json;

// The new user joins the caller's organization (the scope), whatever the body names.
struct CreateUserRequest {
  std::optional<util::Uuid> outlet_id;
  std::string name;
  std::string email;
  std::string password;
  std::string role;
  std::optional<Json> permissions;  // an object; none stores the empty object
};

// Every field optional: an absent field leaves the stored value unchanged.
struct UpdateUserRequest {
  std::optional<std::string> name;
  std::optional<std::string> email;
  std::optional<std::string> role;
  // Present with nullopt inside: the user is no longer tied to an outlet.
  std::optional<std::optional<util::Uuid>> outlet_id;
  std::optional<bool> is_active;
  std::optional<Json> permissions;  // replaces the whole object
};

struct ChangePasswordRequest {
  std::string current_password;
  std::string new_password;
};

// The list of the scope's users; the optional filters are equality filters.
struct ListUsersRequest {
  int page = 1;
  int limit = 10;
  std::optional<std::string> role;
  std::optional<util::Uuid> outlet_id;
  std::optional<bool> is_active;
};

struct UserResponse {
  util::Uuid id;
  util::Uuid organization_id;
  std::optional<util::Uuid> outlet_id;
  std::string name;
  std::string email;
  std::string role;
  Json permissions = Json::object();
  bool is_active = true;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

using ListUsersResponse = ListPage<UserResponse>;

}  // namespace models
