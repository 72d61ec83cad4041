#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/order_service.h"

namespace handler {

// Orders, inside the caller's organization. Failures answer one error whose
// entity is the operation ("OrderHandler::CreateOrder") and whose code says
// what failed ("invalid_request", "invalid_id", "internal_error", ...); none
// of those codes has a status of its own, so they answer 500.
class OrderHandler final {
 public:
  explicit OrderHandler(std::shared_ptr<service::OrderService> service)
      : service_(std::move(service)) {}

  void CreateOrder(http::Request& request, http::Response& response) const;
  void AddToOrder(http::Request& request, http::Response& response) const;
  void ListOrders(http::Request& request, http::Response& response) const;
  void GetOrderByID(http::Request& request, http::Response& response) const;

 private:
  std::shared_ptr<service::OrderService> service_;
};

}  // namespace handler
