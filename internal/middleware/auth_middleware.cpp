#include "internal/middleware/auth_middleware.h"

#include "internal/contract/response.h"
#include "internal/entities/user.h"
#include "internal/handler/record_reply.h"
#include "internal/handler/reply.h"
#include "internal/logger/app_logger.h"
#include "internal/util/bearer_token.h"

namespace middleware {
namespace {

constexpr std::string_view kTooManySignUps = "too many sign-ups from this address, try again later";

void WriteAuthError(http::Response& response, int status, std::string error, std::string message) {
  handler::RecordReply(response, "AuthMiddleware")
      .Error(status, std::move(error), std::move(message),
             contract::Json{{"entity", "auth_handler"}});
}

void WriteAuthError(http::Response& response, int status, std::string message) {
  WriteAuthError(response, status, "auth_error", std::move(message));
}

}  // namespace

http::Middleware AuthMiddleware::RequireAuth() const {
  return [service = auth_service_](http::Request& request, http::Response& response,
                                   const http::Next& next) {
    const std::optional<std::string> token =
        util::ExtractBearerToken(request.headers.Get("Authorization"));
    if (!token.has_value()) {
      logger::NonContext().Error("AuthMiddleware::RequireAuth -> Missing authorization token");
      WriteAuthError(response, 401, "Authorization token is required");
      return;
    }
    util::Result<entities::TokenHolder> user = service->Authenticate(*token);
    if (!user.ok() && user.error().IsUnavailable()) {
      // The token may well be good: a client must not drop it for this.
      logger::NonContext()
          .WithError(user.error())
          .Error("AuthMiddleware::RequireAuth -> Cannot check the token");
      WriteAuthError(response, 500, "service_unavailable", "Service temporarily unavailable");
      return;
    }
    if (!user.ok()) {
      logger::NonContext()
          .WithError(user.error())
          .Error("AuthMiddleware::RequireAuth -> Invalid token");
      WriteAuthError(response, 401, "Invalid or expired token");
      return;
    }
    request.context.SetCaller(appcontext::Caller{
        .user_id = user->id,
        .organization_id = user->organization_id,
        .outlet_id = user->outlet_id,
        .role = user->role,
    });
    // The log fields name the caller's own organization, not the client's header.
    using Key = appcontext::RequestContext::Key;
    request.context.Set(Key::kUserRole, user->role);
    request.context.Set(Key::kOrganizationID, user->organization_id.ToString());
    request.context.Set(Key::kUserID, user->id.ToString());
    logger::NonContext().Info("AuthMiddleware::RequireAuth -> User authenticated: " + user->email);
    next();
  };
}

http::Middleware AuthMiddleware::LimitSignUps() const {
  return [limiter = sign_ups_per_address_](http::Request& request, http::Response& response,
                                           const http::Next& next) {
    const util::RateLimiter::Admission admission = request.remote_address.empty()
                                                       ? util::RateLimiter::Admission{}
                                                       : limiter->Take(request.remote_address);
    if (!admission.admitted) {
      logger::NonContext().Error("AuthMiddleware::LimitSignUps -> Too many sign-ups from " +
                                 request.remote_address);
      response.headers.Set("Retry-After", std::to_string(admission.retry_after.count()));
      handler::WriteResponse(
          response, request,
          contract::BuildRequestErrorResponse("429", std::string(kTooManySignUps)), 429,
          "AuthMiddleware::LimitSignUps");
      return;
    }
    next();
  };
}

http::Middleware AuthMiddleware::RequireRole(std::vector<std::string> roles) const {
  return [roles = std::move(roles)](http::Request& request, http::Response& response,
                                    const http::Next& next) {
    const appcontext::Caller& caller = request.context.caller();
    for (const std::string& role : roles) {
      if (caller.role == role) {
        next();
        return;
      }
    }
    WriteAuthError(response, 403, "Insufficient permissions");
  };
}

http::Middleware AuthMiddleware::RequireAdminOrManager() const {
  return RequireRole({entities::kRoleAdmin, entities::kRoleManager});
}

http::Middleware AuthMiddleware::RequireSuperAdmin() const {
  return RequireRole({entities::kRoleSuperAdmin});
}

}  // namespace middleware
