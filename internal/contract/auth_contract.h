#pragma once

#include <string>
#include <string_view>

#include "internal/contract/response.h"
#include "internal/contract/user_contract.h"
#include "internal/util/result.h"

namespace contract {

struct LoginRequest {
  std::string email;
  std::string password;

  // Null or absent keys read as empty texts.
  static util::Result<LoginRequest> FromJson(std::string_view body);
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
