#pragma once

#include <memory>
#include <string>
#include <vector>

#include "internal/router/router.h"
#include "internal/service/auth_service.h"

namespace middleware {

// The guards of the business routes: RequireAuth turns a bearer token into the
// caller's identity in the request context; the role guards let listed roles pass.
class AuthMiddleware {
 public:
  explicit AuthMiddleware(std::shared_ptr<service::AuthService> auth_service)
      : auth_service_(std::move(auth_service)) {}

  router::Middleware RequireAuth() const;
  // Roles compare exactly, letter case included.
  router::Middleware RequireRole(std::vector<std::string> roles) const;
  router::Middleware RequireAdminOrManager() const;
  router::Middleware RequireSuperAdmin() const;

 private:
  std::shared_ptr<service::AuthService> auth_service_;
};

}  // namespace middleware
