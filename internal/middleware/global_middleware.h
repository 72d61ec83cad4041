#pragma once

#include "internal/router/router.h"

namespace middleware {

// The global steps every request passes, registered in this order.
router::Middleware JsonAPI();          // Content-Type: application/json
router::Middleware CorrelationID();    // debug-id in, debug-id out
router::Middleware Recover();          // an escaped failure becomes a "900" answer
router::Middleware HTTPStatLogger();   // one access-log line per request except /health
router::Middleware PopulateContext();  // client headers into the request context

}  // namespace middleware
