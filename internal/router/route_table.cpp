#include "internal/router/route_table.h"

#include "internal/middleware/global_middleware.h"

namespace router {

std::unique_ptr<Router> NewRouter(const Handlers& handlers) {
  auto router = std::make_unique<Router>();
  router->Use(middleware::JsonAPI());
  router->Use(middleware::CorrelationID());
  router->Use(middleware::Recover());
  router->Use(middleware::HTTPStatLogger());
  router->Use(middleware::PopulateContext());

  const auto health = handlers.health;
  router->Handle("GET", "/health", {}, [health](http::Request& req, http::Response& resp) {
    health->HealthCheck(req, resp);
  });
  return router;
}

}  // namespace router
