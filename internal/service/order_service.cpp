/*
 * Implements creating, extending, fetching and listing orders. The calls share one path: the
 * processor's Result is kept in a local, a failure is wrapped with the name of the step, and a
 * success is moved into the transformer.
 */
#include "internal/service/order_service.h"

#include <utility>

#include "internal/transformer/order_transformer.h"

namespace service {

util::Result<contract::OrderResponse> OrderServiceImpl::CreateOrder(
    const util::OrganizationScope& scope, const contract::CreateOrderRequest& request) {
  util::Result<models::OrderResponse> order =
      processor_->CreateOrder(scope, transformer::CreateOrderRequestToModel(request));
  // Wrap puts the step in front of the cause, giving a text of the form "failed to create order:
  // ...".
  if (!order.ok()) return order.error().Wrap("failed to create order");
  return transformer::OrderModelToContract(std::move(*order));
}

util::Result<contract::AddToOrderResponse> OrderServiceImpl::AddToOrder(
    const util::OrganizationScope& scope, const util::Uuid& order_id,
    const contract::AddToOrderRequest& request) {
  util::Result<models::AddToOrderResponse> added =
      processor_->AddToOrder(scope, order_id, transformer::AddToOrderRequestToModel(request));
  if (!added.ok()) return added.error().Wrap("failed to add items to order");
  // The local is not read again, so its contents can be moved out instead of copied.
  return transformer::AddToOrderModelToContract(std::move(*added));
}

util::Result<contract::OrderResponse> OrderServiceImpl::GetOrderByID(
    const util::OrganizationScope& scope, const util::Uuid& order_id) {
  util::Result<models::OrderResponse> order = processor_->GetOrderByID(scope, order_id);
  if (!order.ok()) return order.error().Wrap("failed to get order");
  return transformer::OrderModelToContract(std::move(*order));
}

util::Result<contract::ListOrdersResponse> OrderServiceImpl::ListOrders(
    const util::OrganizationScope& scope, const models::ListOrdersRequest& request) {
  // The request is already a model, so it goes to the processor without conversion.
  util::Result<models::ListOrdersResponse> list = processor_->ListOrders(scope, request);
  if (!list.ok()) return list.error().Wrap("failed to list orders");
  return transformer::ListOrdersModelToContract(std::move(*list));
}

}  // namespace service
