/*
 * Declares the stateless health endpoint, which needs no collaborators.
 */
#pragma once

#include "internal/http/http_types.h"

namespace handler {

class HealthHandler final {
 public:
  void HealthCheck(http::Request& request, http::Response& response) const;
};

}  // namespace handler
