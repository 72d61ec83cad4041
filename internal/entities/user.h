#pragma once

#include <optional>
#include <string>

#include "internal/entities/json_columns.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// Roles a user can be given through the API; kRoleSuperAdmin only through the
// create-superadmin command of the server binary.
inline constexpr const char* kRoleAdmin = "admin";
inline constexpr const char* kRoleManager = "manager";
inline constexpr const char* kRoleCashier = "cashier";
inline constexpr const char* kRoleWaiter = "waiter";
inline constexpr const char* kRoleSuperAdmin = "superadmin";

// A row of "users". The e-mail is the sign-in name and compares exactly.
struct User {
  util::Uuid id;
  util::Uuid organization_id;
  std::optional<util::Uuid> outlet_id;
  std::string name;
  std::string email;
  std::string password_hash;  // bcrypt; never leaves the server
  std::string role;
  Permissions permissions = Permissions::object();  // empty on insert takes the column default
  bool is_active = true;  // false on insert takes the column default, true
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

// The columns of a user the token guard reads on every guarded request: who
// the caller is, where, in which role, and whether still allowed in. A record
// of its own rather than a part-filled User, so that no reader can take a
// name, permissions or password hash that were never read.
struct TokenHolder {
  util::Uuid id;
  util::Uuid organization_id;
  std::optional<util::Uuid> outlet_id;
  std::string email;
  std::string role;
  bool is_active = false;
};

}  // namespace entities
