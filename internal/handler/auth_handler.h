#pragma once

#include <memory>

#include "internal/handler/sign_in_brake.h"
#include "internal/http/http_types.h"
#include "internal/service/auth_service.h"

namespace handler {

// Sign-in and the token endpoints; none sits behind a guard, each reads the
// bearer token itself where it needs one.
class AuthHandler {
 public:
  AuthHandler(std::shared_ptr<service::AuthService> auth_service, SignInBrake sign_in_brake)
      : auth_service_(std::move(auth_service)), sign_in_brake_(std::move(sign_in_brake)) {}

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
  SignInBrake sign_in_brake_;
};

}  // namespace handler
