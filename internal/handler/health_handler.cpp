#include "internal/handler/health_handler.h"

#include "internal/contract/response.h"
#include "internal/http/json_body.h"
#include "internal/logger/context_logger.h"

namespace handler {

void HealthHandler::HealthCheck(http::Request& request, http::Response& response) const {
  logger::NewContextLogger(request.context, "healthCheck").Infof("Health Check success");
  http::WriteJson(response, 200, contract::Json{{"status", "Healthy!!"}},
                  "HealthHandler::HealthCheck");
}

}  // namespace handler
