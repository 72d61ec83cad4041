#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/auth_service.h"

namespace handler {

// Sign-in and the token endpoints; none sits behind a guard, each reads the
// bearer token itself where it needs one.
class AuthHandler {
 public:
  explicit AuthHandler(std::shared_ptr<service::AuthService> auth_service)
      : auth_service_(std::move(auth_service)) {}

  void Login(http::Request& request, http::Response& response) const;
  void Logout(http::Request& request, http::Response& response) const;
  void RefreshToken(http::Request& request, http::Response& response) const;
  void ValidateToken(http::Request& request, http::Response& response) const;
  void GetProfile(http::Request& request, http::Response& response) const;

 private:
  // The token's user for ValidateToken and GetProfile.
  void AnswerTokenUser(http::Request& request, http::Response& response,
                       std::string_view method) const;

  std::shared_ptr<service::AuthService> auth_service_;
};

}  // namespace handler
