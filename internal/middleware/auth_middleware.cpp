#include "internal/middleware/auth_middleware.h"

#include <exception>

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

// Shorthand with the common code "auth_error", used for the 401 and 403 answers.
void WriteAuthError(http::Response& response, int status, std::string message) {
  WriteAuthError(response, status, "auth_error", std::move(message));
}

// The answer to a caller the check refused.
void Refuse(http::Response& response, const util::Error& error) {
  if (error.IsUnavailable()) {
    // The token may well be good: a client must not drop it for this.
    logger::NonContext().WithError(error).Error(
        "AuthMiddleware::RequireAuth -> Cannot check the token");
    WriteAuthError(response, 500, "service_unavailable", "Service temporarily unavailable");
    return;
  }
  logger::NonContext().WithError(error).Error("AuthMiddleware::RequireAuth -> Invalid token");
  WriteAuthError(response, 401, "Invalid or expired token");
}

// The request goes on as user.
void SetCaller(http::Request& request, const entities::TokenHolder& user) {
  request.context.SetCaller(appcontext::Caller{
      .user_id = user.id,
      .organization_id = user.organization_id,
      .outlet_id = user.outlet_id,
      .role = user.role,
  });
  // The log fields name the caller's own organization, not the client's header.
  using Key = appcontext::RequestContext::Key;
  request.context.Set(Key::kUserRole, user.role);
  request.context.Set(Key::kOrganizationID, user.organization_id.ToString());
  request.context.Set(Key::kUserID, user.id.ToString());
}

void LetIn(http::Request& request, const entities::TokenHolder& user) {
  SetCaller(request, user);
  logger::NonContext().Info("AuthMiddleware::RequireAuth -> User authenticated: " + user.email);
}

// A read goes on before its caller's reload is heard: the reload travels with
// the request's first read, one round trip for both, and the request's log
// lines wait for its verdict. When the reload refuses the caller, the
// request's answer and log lines are those of a guard that let nothing run;
// when the caller's role changed meanwhile, the request runs again as the
// caller now stored.
void GuardRead(service::AuthService& service, const std::string& token, http::Request& request,
               http::Response& response, const http::Next& next) {
  logger::HeldLines held;
  bool heard = false;
  util::Result<std::unique_ptr<service::PendingAuthentication>> pending =
      service.AuthenticateLater(token, [&](const entities::TokenHolder& user) {
        heard = true;
        held.Release([&] { LetIn(request, user); });
      });
  if (!pending.ok()) {
    held.Release();
    return Refuse(response, pending.error());
  }
  if (!heard) SetCaller(request, (*pending)->claimed());
  const http::Response unanswered = response;
  std::exception_ptr failure;
  try {
    next();
  } catch (...) {
    failure = std::current_exception();  // rethrown below: a wait inside a catch is not safe
  }
  if (heard) {
    if (failure) std::rethrow_exception(failure);
    return;
  }
  const util::Result<entities::TokenHolder> user = (*pending)->Settle();
  if (!user.ok()) {
    held.Discard();
    response = unanswered;
    return Refuse(response, user.error());
  }
  if (user->role != (*pending)->claimed().role) {
    held.Discard();
    response = unanswered;
    pending->reset();  // the refused check must not refuse the run again
    LetIn(request, *user);
    return next();
  }
  held.Release([&] { LetIn(request, *user); });
  if (failure) std::rethrow_exception(failure);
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
    if (request.method == "GET") return GuardRead(*service, *token, request, response, next);
    const util::Result<entities::TokenHolder> user = service->Authenticate(*token);
    if (!user.ok()) return Refuse(response, user.error());
    LetIn(request, *user);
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
