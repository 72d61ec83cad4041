/*
 * Times the rest of the chain and logs one line once it returns. An exception passes straight
 * through to Recover, so such a request gets no line here.
 */
#include <fmt/format.h>

#include <chrono>
#include <string>

#include "internal/logger/context_logger.h"
#include "internal/middleware/global_middleware.h"

namespace middleware {

http::Middleware HTTPStatLogger() {
  return [](http::Request& request, http::Response& response, const http::Next& next) {
    if (request.path == "/health") {
      next();
      return;
    }
    const auto started = std::chrono::steady_clock::now();
    next();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    // Checked before formatting, so a disabled level costs only the two clock reads.
    if (!logger::Enabled(logger::Level::kInfo)) return;
    // Printed as map[key:value ...], the keys in ascending order.
    const std::string text = fmt::format(
        "CompletedHTTPRequest map[RequestMethod:{} RequestPath:{} RequestURLQueryParam:{} "
        "ResponseStatusCode:{} ResponseStatusText:{} ResponseTimeTaken:{:.6f}]",
        request.method, request.path, request.raw_query, response.status,
        http::StatusText(response.status), elapsed.count());
    // The context is read after next(), so the line can carry fields that later steps set.
    logger::NewContextLogger(request.context, "HTTPStatLogger").Infof(text);
  };
}

}  // namespace middleware
