#pragma once

#include "internal/entities/order.h"
#include "internal/util/money.h"
#include "internal/util/result.h"

namespace processor {

// The refusal of an amount past what an amount column holds.
util::Error AmountsTooLarge();

// The one formula of an order's amounts: tax at the outlet's rate on the
// subtotal, total = subtotal + tax − discount; refused when one leaves what
// its column holds.
util::Status Reprice(entities::Order& order, util::Rate tax_rate);

}  // namespace processor
