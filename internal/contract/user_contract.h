#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/contract/pagination.h"
#include "internal/contract/response.h"
#include "internal/util/result.h"
#include "internal/util/uuid.h"

namespace contract {

// Request bodies decode like a typed JSON decoder: a body that is not one
// JSON object, or a value of the wrong type, fails; unknown keys are ignored.
// No field rule is applied here; the validator does that.

struct CreateUserRequest {
  util::Uuid organization_id;
  std::optional<util::Uuid> outlet_id;
  std::string name;
  std::string email;
  std::string password;
  std::string role;
  std::optional<Json> permissions;

  static util::Result<CreateUserRequest> FromJson(std::string_view body);
};

// Every key optional; an absent key leaves the stored field unchanged.
struct UpdateUserRequest {
  std::optional<std::string> name;
  std::optional<std::string> email;
  std::optional<std::string> role;
  // Present as null: the user is no longer tied to an outlet.
  std::optional<std::optional<util::Uuid>> outlet_id;
  std::optional<bool> is_active;
  std::optional<Json> permissions;

  static util::Result<UpdateUserRequest> FromJson(std::string_view body);
};

struct ChangePasswordRequest {
  std::string current_password;
  std::string new_password;

  static util::Result<ChangePasswordRequest> FromJson(std::string_view body);
};

// The query of the user list, after the defaults.
struct ListUsersRequest {
  int page = 1;
  int limit = 10;
  std::optional<std::string> role;
  std::optional<util::Uuid> outlet_id;
  std::optional<bool> is_active;
};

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

struct ListUsersResponse {
  std::vector<UserResponse> users;
  PaginationResponse pagination;

  Json ToJson() const;
};

}  // namespace contract
