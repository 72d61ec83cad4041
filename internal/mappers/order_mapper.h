#pragma once

#include "internal/entities/order.h"
#include "internal/models/order_model.h"

namespace mappers {

// Every column, its texts and objects moved out of the row; the product name is empty and the
// variant name absent when those relations were not loaded.
models::OrderItemResponse OrderItemEntityToResponse(entities::OrderItem item);
models::PaymentResponse PaymentEntityToResponse(const entities::Payment& payment);
// Every column with the loaded items and payments, in the order loaded; notes
// stays absent.
models::OrderResponse OrderEntityToResponse(entities::Order order);

}  // namespace mappers
