#pragma once

#include <memory>

#include "internal/handler/health_handler.h"
#include "internal/router/router.h"

namespace router {

// One handler object per domain, built once at start-up.
struct Handlers {
  std::shared_ptr<handler::HealthHandler> health;
};

// The global steps and every route with its guards.
std::unique_ptr<Router> NewRouter(const Handlers& handlers);

}  // namespace router
