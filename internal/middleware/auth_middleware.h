#pragma once

#include <memory>
#include <string>
#include <vector>

#include "internal/http/handler_chain.h"
#include "internal/service/auth_service.h"
#include "internal/util/rate_limiter.h"

namespace middleware {

// The guards of the business routes: RequireAuth turns a bearer token into the
// caller's identity in the request context; the role guards let listed roles
// pass. LimitSignUps brakes the public sign-up per client address.
class AuthMiddleware {
 public:
  AuthMiddleware(std::shared_ptr<service::AuthService> auth_service,
                 std::shared_ptr<util::RateLimiter> sign_ups_per_address)
      : auth_service_(std::move(auth_service)),
        sign_ups_per_address_(std::move(sign_ups_per_address)) {}

  http::Middleware RequireAuth() const;
  // Every sign-up request counts; a request without a known address passes.
  http::Middleware LimitSignUps() const;
  // Roles compare exactly, letter case included.
  http::Middleware RequireRole(std::vector<std::string> roles) const;
  http::Middleware RequireAdminOrManager() const;
  http::Middleware RequireSuperAdmin() const;

 private:
  std::shared_ptr<service::AuthService> auth_service_;
  std::shared_ptr<util::RateLimiter> sign_ups_per_address_;
};

}  // namespace middleware
