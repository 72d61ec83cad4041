#pragma once

#include "internal/contract/order_refund_contract.h"
#include "internal/models/order_refund_model.h"

namespace transformer {

// Amounts in whole cents, rounded from the decimal the client wrote.
models::RefundOrderRequest RefundOrderRequestToModel(const contract::RefundOrderRequest& request);

}  // namespace transformer
