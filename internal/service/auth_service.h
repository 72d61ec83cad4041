#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "internal/contract/auth_contract.h"
#include "internal/contract/user_contract.h"
#include "internal/processor/user_processor.h"
#include "internal/util/result.h"

namespace service {

// Sign-in and the access tokens the guards check.
class AuthService {
 public:
  virtual ~AuthService() = default;

  virtual util::Result<contract::LoginResponse> Login(const contract::LoginRequest& request) = 0;
  // The token's user as stored now; refuses a bad or expired token and a
  // deleted or deactivated user.
  virtual util::Result<contract::UserResponse> ValidateToken(const std::string& token) = 0;
  virtual util::Result<contract::LoginResponse> RefreshToken(const std::string& token) = 0;
  virtual util::Status Logout(const std::string& token) = 0;
};

}  // namespace service
