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
  // Organization sign-up.
  api.POST("/organizations",
           Bind(handlers.organization, &handler::OrganizationHandler::CreateOrganization));

  // Everything else needs a token; each resource then names the roles it lets in.
  RouteGroup guarded = router->Group("/api/v1", {guard.RequireAuth()});
  RouteGroup users = guarded.Group("/users");
  RouteGroup users_admin = users.Group("", {guard.RequireAdminOrManager()});
  RouteGroup organizations = guarded.Group("/organizations", {guard.RequireSuperAdmin()});
  // Organization administration.
  organizations.GET("",
                    Bind(handlers.organization, &handler::OrganizationHandler::ListOrganizations));
  organizations.GET("/:id",
                    Bind(handlers.organization, &handler::OrganizationHandler::GetOrganization));
  organizations.PUT("/:id",
                    Bind(handlers.organization, &handler::OrganizationHandler::UpdateOrganization));
  organizations.DELETE(
      "/:id", Bind(handlers.organization, &handler::OrganizationHandler::DeleteOrganization));
  RouteGroup outlets = guarded.Group("/outlets", {guard.RequireAdminOrManager()});
  // Outlets.
  outlets.GET("/list", Bind(handlers.outlet, &handler::OutletHandler::ListOutlets));
  outlets.GET("/detail/:id", Bind(handlers.outlet, &handler::OutletHandler::GetOutlet));
  outlets.PUT("/detail/:id", Bind(handlers.outlet, &handler::OutletHandler::UpdateOutlet));

  return router;
}

}  // namespace router
