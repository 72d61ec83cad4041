/*
 * Declares the conversions between order contract and model structs, including order items and
 * payments. Creation alone needs a second argument for the user; the others work from a single
 * struct.
 */
#pragma once

#include "internal/contract/order_contract.h"
#include "internal/models/order_model.h"

namespace transformer {

// The user is the caller, whatever the body names.
models::CreateOrderRequest CreateOrderRequestToModel(const contract::CreateOrderRequest& request,
                                                     const util::Uuid& caller_id);
// Adding items names no user and no order here; the caller has to supply the order's id
// separately.
models::AddToOrderRequest AddToOrderRequestToModel(const contract::AddToOrderRequest& request);

contract::OrderItemResponse OrderItemModelToContract(const models::OrderItemResponse& item);
contract::OrderResponse OrderModelToContract(const models::OrderResponse& order);
contract::PaymentResponse PaymentModelToContract(const models::PaymentResponse& payment);
contract::AddToOrderResponse AddToOrderModelToContract(const models::AddToOrderResponse& added);
contract::ListOrdersResponse ListOrdersModelToContract(const models::ListOrdersResponse& list);

}  // namespace transformer
