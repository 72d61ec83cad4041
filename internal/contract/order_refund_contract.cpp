/*
 * Decodes the bodies for refunding an order, by amount or by lines, and for refunding a single
 * payment, checking JSON types but not refund rules.
 */
#include "internal/contract/order_refund_contract.h"

#include "internal/contract/json_decode.h"

namespace contract {

util::Result<RefundOrderRequest> RefundOrderRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "RefundOrderRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "RefundOrderRequest");
  RefundOrderRequest request;
  fields.Text("reason", request.reason);
  // The target is optional, so an absent amount stays distinct from 0. A body carrying both this
  // and order_items still decodes, because the rule against both is not tested in this step.
  fields.Number("refund_amount", request.refund_amount);
  fields.Objects("order_items", [&request](FieldDecoder& line) {
    RefundOrderItemRequest item;
    line.Uuid("order_item_id", item.order_item_id);
    std::optional<std::int64_t> quantity;
    line.Integer("refund_quantity", quantity);
    item.refund_quantity = quantity.value_or(0);
    line.Number("refund_amount", item.refund_amount);
    line.Text("reason", item.reason);
    request.order_items.push_back(std::move(item));
  });
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<RefundPaymentRequest> RefundPaymentRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "RefundPaymentRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "RefundPaymentRequest");
  RefundPaymentRequest request;
  // Here the target is a plain double, so an absent or null refund_amount ends as 0, the same as a
  // sent 0.
  fields.Number("refund_amount", request.refund_amount);
  fields.Text("reason", request.reason);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

}  // namespace contract
