#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/order_service.h"
#include "internal/validator/order_validator.h"

namespace handler {

// Orders, inside the caller's organization. Failures answer one error whose
// entity is the operation ("OrderHandler::CreateOrder") and whose code says
// what failed ("invalid_request", "invalid_id", "internal_error", ...); none
// of those codes has a status of its own, so they answer 500.
class OrderHandler final {
 public:
  OrderHandler(std::shared_ptr<service::OrderService> service,
               std::shared_ptr<validator::OrderValidator> validator)
      : service_(std::move(service)), validator_(std::move(validator)) {}

  void CreateOrder(http::Request& request, http::Response& response) const;
  void AddToOrder(http::Request& request, http::Response& response) const;
  void ListOrders(http::Request& request, http::Response& response) const;
  void GetOrderByID(http::Request& request, http::Response& response) const;
  void UpdateOrder(http::Request& request, http::Response& response) const;
  void SetOrderCustomer(http::Request& request, http::Response& response) const;
  void VoidOrder(http::Request& request, http::Response& response) const;
  void CreatePayment(http::Request& request, http::Response& response) const;
  // Refunds answer null data; the caller is the refunding user.
  void RefundOrder(http::Request& request, http::Response& response) const;
  void RefundPayment(http::Request& request, http::Response& response) const;  // path id: payment

 private:
  std::shared_ptr<service::OrderService> service_;
  std::shared_ptr<validator::OrderValidator> validator_;
};

}  // namespace handler
