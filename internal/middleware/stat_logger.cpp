#include <fmt/format.h>

#include <chrono>
#include <map>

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
    if (!logger::Enabled(logger::Level::kInfo)) return;
    // Printed as map[key:value ...] with keys in ascending order.
    const std::map<std::string, std::string> stats{
        {"RequestMethod", request.method},
        {"RequestPath", request.path},
        {"RequestURLQueryParam", request.raw_query},
        {"ResponseStatusCode", std::to_string(response.status)},
        {"ResponseStatusText", std::string(http::StatusText(response.status))},
        {"ResponseTimeTaken", fmt::format("{:.6f}", elapsed.count())},
    };
    std::string text = "map[";
    for (const auto& [key, value] : stats) {
      if (text.size() > 4) text += " ";
      text += key + ":" + value;
    }
    text += "]";
    logger::NewContextLogger(request.context, "HTTPStatLogger")
        .Infof("CompletedHTTPRequest " + text);
  };
}

}  // namespace middleware
