/*
 * Decodes a payment body, with its shares per order item, into a CreatePaymentRequest, reading
 * through one FieldDecoder and returning its first failure in place of the request.
 */
#include "internal/contract/json_decode.h"
#include "internal/contract/order_contract.h"

namespace contract {

util::Result<CreatePaymentRequest> CreatePaymentRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "CreatePaymentRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "CreatePaymentRequest");
  CreatePaymentRequest request;
  fields.Uuid("order_id", request.order_id);
  fields.Uuid("payment_method_id", request.payment_method_id);
  fields.Number("amount", request.amount);
  fields.Text("transaction_id", request.transaction_id);
  std::optional<std::int64_t> split_number;
  fields.Integer("split_number", split_number);
  // Absent and null become 0 here, not 1; the stored default is not filled in at this step. A body
  // with split_number 2 and no split_total gives 2 and 0.
  request.split_number = split_number.value_or(0);
  std::optional<std::int64_t> split_total;
  fields.Integer("split_total", split_total);
  request.split_total = split_total.value_or(0);
  fields.Text("split_description", request.split_description);
  // An element of {} or null still adds a share, with amount 0 and a default Uuid, so validation
  // has to look at each one.
  fields.Objects("payment_order_items", [&request](FieldDecoder& share) {
    CreatePaymentOrderItemRequest item;
    share.Uuid("order_item_id", item.order_item_id);
    share.Number("amount", item.amount);
    request.payment_order_items.push_back(item);
  });
  fields.Object("metadata", request.metadata);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

}  // namespace contract
