/*
 * Gives each request an id for its log context and its answer, making one up when the client sends
 * none.
 */
#include "internal/middleware/global_middleware.h"
#include "internal/util/uuid.h"

namespace middleware {

http::Middleware CorrelationID() {
  return [](http::Request& request, http::Response& response, const http::Next& next) {
    // The client's value is echoed unchanged.
    std::string id(request.headers.Get("debug-id"));
    if (id.empty()) id = util::Uuid::NewV4().ToString();
    request.context.Set(appcontext::RequestContext::Key::kCorrelationID, id);
    // Set before next(), so an answer written by Recover still carries it.
    response.headers.Set("debug-id", std::move(id));
    next();
  };
}

}  // namespace middleware
