#include "internal/contract/order_contract.h"

#include <utility>

#include "internal/contract/json_decode.h"

namespace contract {
namespace {

CreateOrderItemRequest ReadItem(FieldDecoder& fields) {
  CreateOrderItemRequest item;
  fields.Uuid("product_id", item.product_id);
  fields.Uuid("product_variant_id", item.product_variant_id);
  std::optional<std::int64_t> quantity;
  fields.Integer("quantity", quantity);
  item.quantity = quantity.value_or(0);
  fields.Number("unit_price", item.unit_price);
  fields.ObjectList("modifiers", item.modifiers);
  fields.Text("notes", item.notes);
  fields.Object("metadata", item.metadata);
  return item;
}

void ReadItems(FieldDecoder& fields, std::vector<CreateOrderItemRequest>& items) {
  fields.Objects("order_items", [&items](FieldDecoder& item) { items.push_back(ReadItem(item)); });
}

// An object with room for its fields, so adding them never regrows it. The
// answers are built field by field: a value passed through an initializer
// list is copied, a whole page of orders with it.
Json ObjectWithRoom(std::size_t fields) {
  Json object = Json::object();
  object.get_ref<Json::object_t&>().reserve(fields);
  return object;
}

void PutUnlessEmpty(Json& object, const char* key, const Json& value) {
  if (!value.empty()) object[key] = value;
}

void PutUnlessEmpty(Json& object, const char* key, Json&& value) {
  if (!value.empty()) object[key] = std::move(value);
}

void PutIfPresent(Json& object, const char* key, const std::optional<std::string>& value) {
  if (value.has_value()) object[key] = *value;
}

void PutIfPresent(Json& object, const char* key, std::optional<std::string>&& value) {
  if (value.has_value()) object[key] = std::move(*value);
}

}  // namespace

util::Result<CreateOrderRequest> CreateOrderRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "CreateOrderRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "CreateOrderRequest");
  CreateOrderRequest request;
  fields.Uuid("outlet_id", request.outlet_id);
  fields.Uuid("user_id", request.user_id);
  fields.Uuid("customer_id", request.customer_id);
  fields.Text("table_number", request.table_number);
  fields.Text("order_type", request.order_type);
  fields.Text("notes", request.notes);
  ReadItems(fields, request.order_items);
  fields.Text("customer_name", request.customer_name);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<AddToOrderRequest> AddToOrderRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "AddToOrderRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "AddToOrderRequest");
  AddToOrderRequest request;
  ReadItems(fields, request.order_items);
  fields.Text("notes", request.notes);
  fields.Object("metadata", request.metadata);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

// An answer's texts and objects move into its document: a page of orders is
// written once, not copied first.
Json OrderItemResponse::ToJson() && {
  Json item = ObjectWithRoom(15);
  item["id"] = std::move(id);
  item["order_id"] = std::move(order_id);
  item["product_id"] = std::move(product_id);
  item["product_name"] = std::move(product_name);
  item["product_variant_id"] = TextOrNull(std::move(product_variant_id));
  PutIfPresent(item, "product_variant_name", std::move(product_variant_name));
  item["quantity"] = quantity;
  item["unit_price"] = unit_price;
  item["total_price"] = total_price;
  item["modifiers"] = std::move(modifiers);
  PutIfPresent(item, "notes", std::move(notes));
  PutUnlessEmpty(item, "metadata", std::move(metadata));
  item["status"] = std::move(status);
  item["created_at"] = std::move(created_at);
  item["updated_at"] = std::move(updated_at);
  return item;
}

Json OrderResponse::ToJson() && {
  Json order = ObjectWithRoom(16);
  order["id"] = std::move(id);
  order["order_number"] = std::move(order_number);
  order["outlet_id"] = std::move(outlet_id);
  order["user_id"] = std::move(user_id);
  order["table_number"] = TextOrNull(std::move(table_number));
  order["order_type"] = std::move(order_type);
  order["status"] = std::move(status);
  order["subtotal"] = subtotal;
  order["tax_amount"] = tax_amount;
  order["discount_amount"] = discount_amount;
  order["total_amount"] = total_amount;
  order["notes"] = nullptr;
  PutUnlessEmpty(order, "metadata", std::move(metadata));
  order["created_at"] = std::move(created_at);
  order["updated_at"] = std::move(updated_at);
  if (!order_items.empty()) {
    Json items = Json::array();
    items.get_ref<Json::array_t&>().reserve(order_items.size());
    for (OrderItemResponse& item : order_items) items.push_back(std::move(item).ToJson());
    order["order_items"] = std::move(items);
  }
  return order;
}

Json PaymentOrderItemResponse::ToJson() const {
  return Json{{"id", id},         {"payment_id", payment_id}, {"order_item_id", order_item_id},
              {"amount", amount}, {"created_at", created_at}, {"updated_at", updated_at}};
}

Json PaymentResponse::ToJson() const {
  Json payment{{"id", id},
               {"order_id", order_id},
               {"payment_method_id", payment_method_id},
               {"amount", amount},
               {"status", status}};
  PutIfPresent(payment, "transaction_id", transaction_id);
  payment["split_number"] = split_number;
  payment["split_total"] = split_total;
  PutIfPresent(payment, "split_description", split_description);
  payment["refund_amount"] = refund_amount;
  PutIfPresent(payment, "refund_reason", refund_reason);
  PutIfPresent(payment, "refunded_at", refunded_at);
  PutIfPresent(payment, "refunded_by", refunded_by);
  PutUnlessEmpty(payment, "metadata", metadata);
  payment["created_at"] = created_at;
  payment["updated_at"] = updated_at;
  if (!payment_order_items.empty()) {
    Json shares = Json::array();
    for (const PaymentOrderItemResponse& share : payment_order_items) {
      shares.push_back(share.ToJson());
    }
    payment["payment_order_items"] = std::move(shares);
  }
  return payment;
}

Json AddToOrderResponse::ToJson() && {
  Json added = Json::array();
  added.get_ref<Json::array_t&>().reserve(added_items.size());
  for (OrderItemResponse& item : added_items) added.push_back(std::move(item).ToJson());
  Json out = ObjectWithRoom(4);
  out["order_id"] = std::move(order_id);
  out["order_number"] = std::move(order_number);
  out["added_items"] = std::move(added);
  out["updated_order"] = std::move(updated_order).ToJson();
  return out;
}

Json ListOrdersResponse::ToJson() && {
  Json items = Json::array();
  items.get_ref<Json::array_t&>().reserve(orders.size());
  for (OrderResponse& order : orders) items.push_back(std::move(order).ToJson());
  Json out = ObjectWithRoom(5);
  out["orders"] = std::move(items);
  out["total_count"] = total_count;
  out["page"] = page;
  out["limit"] = limit;
  out["total_pages"] = total_pages;
  return out;
}

}  // namespace contract
