#pragma once

#include "internal/contract/order_contract.h"
#include "internal/models/order_model.h"

namespace transformer {

// The user is the request's, which the handler set to the caller.
models::CreateOrderRequest CreateOrderRequestToModel(const contract::CreateOrderRequest& request);
models::AddToOrderRequest AddToOrderRequestToModel(const contract::AddToOrderRequest& request);
// Amounts in cents, as the client wrote them.
models::CreatePaymentRequest CreatePaymentRequestToModel(
    const contract::CreatePaymentRequest& request);

// The answers take their texts and objects from the models they are given.
contract::OrderItemResponse OrderItemModelToContract(models::OrderItemResponse item);
contract::OrderResponse OrderModelToContract(models::OrderResponse order);
contract::PaymentResponse PaymentModelToContract(const models::PaymentResponse& payment);
contract::AddToOrderResponse AddToOrderModelToContract(models::AddToOrderResponse added);
contract::ListOrdersResponse ListOrdersModelToContract(models::ListOrdersResponse list);

// The changes of an order: copied field by field.
models::UpdateOrderRequest UpdateOrderRequestToModel(const contract::UpdateOrderRequest& request);
models::SetOrderCustomerRequest SetOrderCustomerRequestToModel(
    const contract::SetOrderCustomerRequest& request);
models::VoidOrderRequest VoidOrderRequestToModel(const contract::VoidOrderRequest& request);
contract::SetOrderCustomerResponse SetOrderCustomerModelToContract(
    models::SetOrderCustomerResponse answer);

}  // namespace transformer
