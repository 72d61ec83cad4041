/*
 * Turns the JSON bodies for updating an order, setting its customer and voiding it into typed
 * requests, and builds two small answers. Each FromJson parses the body, lets one FieldDecoder
 * copy keys into a default-built request, and tests the decoder's status once at the end. The
 * decoder refers to the parsed object, so that object must stay alive until the last read.
 */
#include <utility>

#include "internal/contract/json_decode.h"
#include "internal/contract/order_contract.h"

namespace contract {

util::Result<UpdateOrderRequest> UpdateOrderRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdateOrderRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "UpdateOrderRequest");
  UpdateOrderRequest request;
  fields.Text("table_number", request.table_number);
  fields.Text("status", request.status);
  fields.Number("discount_amount", request.discount_amount);
  fields.Text("notes", request.notes);
  fields.Object("metadata", request.metadata);
  // The reads above run on after a failure, but the first is the one kept: a numeric status
  // together with a text discount_amount reports status.
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<SetOrderCustomerRequest> SetOrderCustomerRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "SetOrderCustomerRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "SetOrderCustomerRequest");
  SetOrderCustomerRequest request;
  // An absent or null customer_id is no failure: the field keeps its default-built Uuid, and
  // catching that is left to validation.
  fields.Uuid("customer_id", request.customer_id);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

Json SetOrderCustomerResponse::ToJson() const {
  return Json{{"order_id", order_id}, {"customer_id", customer_id}, {"message", message}};
}

util::Result<VoidOrderRequest> VoidOrderRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "VoidOrderRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "VoidOrderRequest");
  VoidOrderRequest request;
  fields.Uuid("order_id", request.order_id);
  fields.Text("reason", request.reason);
  fields.Text("type", request.type);
  // Whether the list was sent at all is a rule of its own.
  if (const auto items = object->find("items"); items != object->end() && !items->is_null()) {
    // The callback below dereferences items without a test. It runs per array element, which needs
    // a non-null key, so items is engaged by then. For [] it does not run, and items stays present
    // but empty.
    request.items.emplace();
  }
  fields.Objects("items", [&request](FieldDecoder& element) {
    VoidItemRequest item;
    element.Uuid("order_item_id", item.order_item_id);
    std::optional<std::int64_t> quantity;
    element.Integer("quantity", quantity);
    item.quantity = quantity.value_or(0);
    request.items->push_back(item);
  });
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

Json VoidOrderResponse::ToJson() const { return Json{{"message", message}}; }

}  // namespace contract
