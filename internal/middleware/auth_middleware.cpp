#include "internal/middleware/auth_middleware.h"

#include "internal/appcontext/context_info.h"
#include "internal/contract/response.h"
#include "internal/entities/user.h"
#include "internal/logger/app_logger.h"
#include "internal/util/bearer_token.h"
#include "internal/util/http_util.h"

namespace middleware {
namespace {

void WriteAuthError(http::Response& response, int status, std::string message) {
  contract::ErrorResponse body;
  body.error = "auth_error";
  body.message = std::move(message);
  body.details = contract::Json{{"entity", "auth_handler"}};
  body.code = status;
  util::WriteJson(response, status, body.ToJson(), "AuthMiddleware");
}

}  // namespace

router::Middleware AuthMiddleware::RequireAuth() const {
  return [service = auth_service_](http::Request& request, http::Response& response,
                                   const router::Next& next) {
    const std::optional<std::string> token =
        util::ExtractBearerToken(request.headers.Get("Authorization"));
    if (!token.has_value()) {
      logger::NonContext().Error("AuthMiddleware::RequireAuth -> Missing authorization token");
      WriteAuthError(response, 401, "Authorization token is required");
      return;
    }
    util::Result<contract::UserResponse> user = service->ValidateToken(*token);
    if (!user.ok()) {
      logger::NonContext()
          .WithError(user.error())
          .Error("AuthMiddleware::RequireAuth -> Invalid token");
      WriteAuthError(response, 401, "Invalid or expired token");
      return;
    }
    using Key = appcontext::RequestContext::Key;
    request.context.Set(Key::kUserRole, user->role);
    request.context.Set(Key::kOrganizationID, user->organization_id);
    request.context.Set(Key::kUserID, user->id);
    logger::NonContext().Info("AuthMiddleware::RequireAuth -> User authenticated: " + user->email);
    next();
  };
}

router::Middleware AuthMiddleware::RequireRole(std::vector<std::string> roles) const {
  return [roles = std::move(roles)](http::Request& request, http::Response& response,
                                    const router::Next& next) {
    const appcontext::ContextInfo caller = appcontext::FromGinContext(request.context);
    for (const std::string& role : roles) {
      if (caller.UserRole == role) {
        next();
        return;
      }
    }
    WriteAuthError(response, 403, "Insufficient permissions");
  };
}

router::Middleware AuthMiddleware::RequireAdminOrManager() const {
  return RequireRole({entities::kRoleAdmin, entities::kRoleManager});
}

router::Middleware AuthMiddleware::RequireSuperAdmin() const {
  return RequireRole({entities::kRoleSuperAdmin});
}

}  // namespace middleware
