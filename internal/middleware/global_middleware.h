#pragma once

#include "internal/http/handler_chain.h"

namespace middleware {

// The global steps every request passes, registered in this order.
http::Middleware JsonAPI();          // Content-Type: application/json
http::Middleware CorrelationID();    // debug-id in, debug-id out
http::Middleware Recover();          // an escaped failure becomes a "900" answer
http::Middleware HTTPStatLogger();   // one access-log line per request except /health
http::Middleware PopulateContext();  // client headers into the request context

}  // namespace middleware
