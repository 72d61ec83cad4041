#include "internal/transformer/order_refund_transformer.h"

namespace transformer {

models::RefundOrderRequest RefundOrderRequestToModel(const contract::RefundOrderRequest& request) {
  models::RefundOrderRequest model;
  model.reason = request.reason;
  model.refund_amount = util::MoneyFromDouble(request.refund_amount);
  model.order_items.reserve(request.order_items.size());
  for (const contract::RefundOrderItemRequest& item : request.order_items) {
    model.order_items.push_back({.order_item_id = item.order_item_id,
                                 .refund_quantity = item.refund_quantity,
                                 .refund_amount = util::MoneyFromDouble(item.refund_amount),
                                 .reason = item.reason});
  }
  return model;
}

}  // namespace transformer
