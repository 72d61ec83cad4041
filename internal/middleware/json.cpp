/*
 * Sets the JSON content type before the handler runs, so later steps can still replace it.
 */
#include "internal/middleware/global_middleware.h"

namespace middleware {

http::Middleware JsonAPI() {
  return [](http::Request& request, http::Response& response, const http::Next& next) {
    (void)request;
    response.headers.Set("Content-Type", "application/json");
    next();
  };
}

}  // namespace middleware
