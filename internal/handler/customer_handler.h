#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/customer_service.h"
#include "internal/validator/customer_validator.h"

namespace handler {

// The customer endpoints, inside the caller's organization. Answers are the
// envelope, built here: a refused request has the entity "request", a
// failure of the service code "900" and the entity "customer_service".
class CustomerHandler final {
 public:
  CustomerHandler(std::shared_ptr<service::CustomerService> service,
                  std::shared_ptr<validator::CustomerValidator> validator)
      : service_(std::move(service)), validator_(std::move(validator)) {}

  void CreateCustomer(http::Request& request, http::Response& response) const;
  void ListCustomers(http::Request& request, http::Response& response) const;
  void GetCustomer(http::Request& request, http::Response& response) const;
  void UpdateCustomer(http::Request& request, http::Response& response) const;
  void DeleteCustomer(http::Request& request, http::Response& response) const;
  void SetDefaultCustomer(http::Request& request, http::Response& response) const;
  void GetDefaultCustomer(http::Request& request, http::Response& response) const;

 private:
  std::shared_ptr<service::CustomerService> service_;
  std::shared_ptr<validator::CustomerValidator> validator_;
};

}  // namespace handler
