/*
 * Declares the HTTP handler for outlets, a thin layer over a shared service and validator.
 */
#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/outlet_service.h"
#include "internal/validator/outlet_validator.h"

namespace handler {

// Every operation acts inside the caller's organization.
class OutletHandler final {
 public:
  // The handler shares ownership of both objects, which keeps them alive as long as it exists.
  // Neither may be null, as they are used without a test.
  OutletHandler(std::shared_ptr<service::OutletService> service,
                std::shared_ptr<validator::OutletValidator> validator)
      : service_(std::move(service)), validator_(std::move(validator)) {}

  void ListOutlets(http::Request& request, http::Response& response) const;
  void GetOutlet(http::Request& request, http::Response& response) const;
  void UpdateOutlet(http::Request& request, http::Response& response) const;

 private:
  std::shared_ptr<service::OutletService> service_;
  std::shared_ptr<validator::OutletValidator> validator_;
};

}  // namespace handler
