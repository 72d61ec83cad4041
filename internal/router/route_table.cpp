#include "internal/router/route_table.h"

#include "internal/middleware/global_middleware.h"

namespace router {
namespace {

// A route handler calling a const method of a handler object built at start-up.
template <typename Handler>
HandlerFunc Bind(std::shared_ptr<Handler> handler,
                 void (Handler::*method)(http::Request&, http::Response&) const) {
  return [handler = std::move(handler), method](http::Request& request, http::Response& response) {
    ((*handler).*method)(request, response);
  };
}

}  // namespace

std::unique_ptr<Router> NewRouter(const Handlers& handlers) {
  auto router = std::make_unique<Router>();
  router->Use(middleware::JsonAPI());
  router->Use(middleware::CorrelationID());
  router->Use(middleware::Recover());
  router->Use(middleware::HTTPStatLogger());
  router->Use(middleware::PopulateContext());

  router->Handle("GET", "/health", {}, Bind(handlers.health, &handler::HealthHandler::HealthCheck));

  const middleware::AuthMiddleware& guard = *handlers.auth_middleware;

  // Without a token: sign-in and the organization sign-up.
  RouteGroup api = router->Group("/api/v1");
  RouteGroup auth = api.Group("/auth");
  auth.POST("/login", Bind(handlers.auth, &handler::AuthHandler::Login));
  auth.POST("/logout", Bind(handlers.auth, &handler::AuthHandler::Logout));
  auth.POST("/refresh", Bind(handlers.auth, &handler::AuthHandler::RefreshToken));
  auth.GET("/validate", Bind(handlers.auth, &handler::AuthHandler::ValidateToken));
  auth.GET("/profile", Bind(handlers.auth, &handler::AuthHandler::GetProfile));

  // Everything else needs a token; each resource then names the roles it lets in.
  RouteGroup guarded = router->Group("/api/v1", {guard.RequireAuth()});
  RouteGroup users = guarded.Group("/users");
  RouteGroup users_admin = users.Group("", {guard.RequireAdminOrManager()});
  RouteGroup organizations = guarded.Group("/organizations", {guard.RequireSuperAdmin()});
  RouteGroup outlets = guarded.Group("/outlets", {guard.RequireAdminOrManager()});

  return router;
}

}  // namespace router
