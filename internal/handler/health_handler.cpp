/*
 * Logs each health request and answers it with status 200 and a fixed body, without consulting any
 * other component.
 */
#include "internal/handler/health_handler.h"

#include "internal/logger/context_logger.h"
#include "internal/util/http_util.h"

namespace handler {

void HealthHandler::HealthCheck(http::Request& request, http::Response& response) const {
  logger::NewContextLogger(request.context, "healthCheck").Infof("Health Check success");
  util::WriteJson(response, 200, contract::Json{{"status", "Healthy!!"}},
                  "HealthHandler::HealthCheck");
}

}  // namespace handler
