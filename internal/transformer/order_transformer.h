#pragma once

#include "internal/contract/order_contract.h"
#include "internal/models/order_model.h"

namespace transformer {

// The user is the request's, which the handler set to the caller.
models::CreateOrderRequest CreateOrderRequestToModel(const contract::CreateOrderRequest& request);
models::AddToOrderRequest AddToOrderRequestToModel(const contract::AddToOrderRequest& request);

contract::OrderItemResponse OrderItemModelToContract(const models::OrderItemResponse& item);
contract::OrderResponse OrderModelToContract(const models::OrderResponse& order);
contract::PaymentResponse PaymentModelToContract(const models::PaymentResponse& payment);
contract::AddToOrderResponse AddToOrderModelToContract(const models::AddToOrderResponse& added);
contract::ListOrdersResponse ListOrdersModelToContract(const models::ListOrdersResponse& list);

}  // namespace transformer
