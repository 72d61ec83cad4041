/*
 * Declares the order operations and the implementation that checks input before forwarding to an
 * order processor. It works on model types in both directions, so wire conversion belongs to the
 * callers. An error may come from the checks or from the processor, and its text shows which.
 */
#pragma once

#include <memory>

#include "internal/models/order_model.h"
#include "internal/processor/order_processor.h"
#include "internal/util/result.h"

namespace service {

// Checks the requests, then asks the processor; answers domain records or
// errors whose texts the handler sends as they are ("validation error: ...",
// "failed to create order: ..."). Every operation stays in the organization.
class OrderService {
 public:
  virtual ~OrderService() = default;

  // The request comes before the organization here, while the other two calls that take an
  // organization put it first.
  virtual util::Result<models::OrderResponse> CreateOrder(const models::CreateOrderRequest& request,
                                                          const util::Uuid& organization_id) = 0;
  // Has its own response type, so callers can't treat the result as a plain order.
  virtual util::Result<models::AddToOrderResponse> AddToOrder(
      const util::Uuid& organization_id, const util::Uuid& order_id,
      const models::AddToOrderRequest& request) = 0;
  virtual util::Result<models::OrderResponse> GetOrderByID(const util::Uuid& organization_id,
                                                           const util::Uuid& order_id) = 0;
  // The organization must be inside the request, as there is no separate argument for it.
  virtual util::Result<models::ListOrdersResponse> ListOrders(
      const models::ListOrdersRequest& request) = 0;
};

class OrderServiceImpl final : public OrderService {
 public:
  // Must be given a valid processor; input that passes the checks is sent straight to it.
  explicit OrderServiceImpl(std::shared_ptr<processor::OrderProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<models::OrderResponse> CreateOrder(const models::CreateOrderRequest& request,
                                                  const util::Uuid& organization_id) override;
  util::Result<models::AddToOrderResponse> AddToOrder(
      const util::Uuid& organization_id, const util::Uuid& order_id,
      const models::AddToOrderRequest& request) override;
  util::Result<models::OrderResponse> GetOrderByID(const util::Uuid& organization_id,
                                                   const util::Uuid& order_id) override;
  util::Result<models::ListOrdersResponse> ListOrders(
      const models::ListOrdersRequest& request) override;

 private:
  std::shared_ptr<processor::OrderProcessor> processor_;
};

}  // namespace service
