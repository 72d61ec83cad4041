#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/util/result.h"
#include "internal/util/uuid.h"

namespace contract {

// One line to refund: refund_quantity 0 (or absent) means every unit not yet
// refunded, an absent refund_amount the units at the line's unit price.
struct RefundOrderItemRequest {
  util::Uuid order_item_id;
  std::int64_t refund_quantity = 0;
  std::optional<double> refund_amount;
  std::optional<std::string> reason;
};

// A refund of a fully paid order: an amount or lines, never both.
struct RefundOrderRequest {
  std::optional<std::string> reason;
  std::optional<double> refund_amount;
  std::vector<RefundOrderItemRequest> order_items;

  static util::Result<RefundOrderRequest> FromJson(std::string_view body);
};

struct RefundPaymentRequest {
  double refund_amount = 0;
  std::optional<std::string> reason;

  static util::Result<RefundPaymentRequest> FromJson(std::string_view body);
};

}  // namespace contract
