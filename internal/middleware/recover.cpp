/*
 * Turns an exception that escapes the later steps into a logged 500 answer, with the stack noted
 * when it was thrown.
 */
#include <cstdio>
#include <exception>

#include "internal/handler/reply.h"
#include "internal/logger/app_logger.h"
#include "internal/middleware/global_middleware.h"
#include "internal/middleware/throw_trace.h"

namespace middleware {
namespace {

void AnswerFailure(http::Request& request, http::Response& response, const std::string& what) {
  // Read first, because another throw on this thread would overwrite the noted stack.
  const std::string stack = "exception: " + what + "\n" + LastThrowStack();
  logger::NonContext().Error("Recovered from panic map[error:" + what + " stack_trace:" + stack +
                             "]");
  std::fprintf(stderr, "%s", stack.c_str());
  // Drops what the handler wrote before it threw; headers set earlier, such as debug-id, stay.
  response.body.clear();
  response.headers.Set("Content-Type", "application/json");
  handler::WriteResponse(
      response, request,
      contract::BuildErrorResponse({contract::NewResponseError("900", "", stack)}), 500,
      "Middleware::Recover");
}

}  // namespace

http::Middleware Recover() {
  return [](http::Request& request, http::Response& response, const http::Next& next) {
    try {
      next();
    } catch (const std::exception& e) {
      AnswerFailure(request, response, e.what());
    } catch (...) {
      AnswerFailure(request, response, "unknown failure");
    }
  };
}

}  // namespace middleware
