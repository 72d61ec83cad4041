#pragma once

#include <string>

#include "internal/contract/response.h"
#include "internal/contract/user_contract.h"

namespace contract {

struct LoginRequest {
  std::string email;
  std::string password;
};

struct LoginResponse {
  std::string token;
  std::string expires_at;  // RFC 3339 with the fraction, not cut to the second
  UserResponse user;

  Json ToJson() const {
    return Json{{"token", token}, {"expires_at", expires_at}, {"user", user.ToJson()}};
  }
};

}  // namespace contract
