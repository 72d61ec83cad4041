#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/util/money.h"
#include "internal/util/uuid.h"

namespace models {

// refund_quantity 0: every unit of the line not yet refunded or voided;
// no refund_amount: those units at the line's unit price.
struct RefundOrderItemRequest {
  util::Uuid order_item_id;
  std::int64_t refund_quantity = 0;
  std::optional<util::Money> refund_amount;
  std::optional<std::string> reason;  // the order's reason when absent
};

// An amount or lines, never both (checked before).
struct RefundOrderRequest {
  std::optional<std::string> reason;
  std::optional<util::Money> refund_amount;
  std::vector<RefundOrderItemRequest> order_items;
};

}  // namespace models
