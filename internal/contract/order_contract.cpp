/*
 * Decodes the bodies that create an order or add items to one, and writes the order, item, payment
 * and list answers. Both decoders share ReadItems, which has ReadItem fill one record per array
 * element. Answers take two paths: orders, items and lists stream into the caller's JsonWriter in
 * call order, while payments are built as a Json tree and returned. Nested records write into the
 * same writer, so the outer record has to write the key or open the array first.
 */
#include "internal/contract/order_contract.h"

#include <utility>

#include "internal/contract/json_decode.h"

namespace contract {
namespace {

// A failed read is recorded in the decoder and not returned here, so the item handed back can be
// partly filled.
CreateOrderItemRequest ReadItem(FieldDecoder& fields) {
  CreateOrderItemRequest item;
  fields.Uuid("product_id", item.product_id);
  fields.Uuid("product_variant_id", item.product_variant_id);
  // Integer fills only optionals, so a local takes the value first. Absent, null and 0 all end as
  // quantity 0, while 1.5 records a failure.
  std::optional<std::int64_t> quantity;
  fields.Integer("quantity", quantity);
  item.quantity = quantity.value_or(0);
  fields.Number("unit_price", item.unit_price);
  fields.ObjectList("modifiers", item.modifiers);
  fields.Text("notes", item.notes);
  fields.Object("metadata", item.metadata);
  return item;
}

// An absent or null order_items leaves the vector as it was, the same result as [], so code after
// decoding cannot tell them apart.
void ReadItems(FieldDecoder& fields, std::vector<CreateOrderItemRequest>& items) {
  fields.Objects("order_items", [&items](FieldDecoder& item) { items.push_back(ReadItem(item)); });
}

// An empty object such as {} adds no key; {"a": 1} is written in full.
void PutUnlessEmpty(Json& object, const char* key, const Json& value) {
  if (!value.empty()) object[key] = value;
}

// Only absence drops the key: a present but empty string is still written as "".
void PutIfPresent(Json& object, const char* key, const std::optional<std::string>& value) {
  if (value.has_value()) object[key] = *value;
}

}  // namespace

util::Result<CreateOrderRequest> CreateOrderRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "CreateOrderRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "CreateOrderRequest");
  // Fields that are not optional cannot show absence: a missing order_type reads as "", just like
  // a sent "", while a missing table_number stays nullopt.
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

// Absence has two forms on the wire: product_variant_id becomes null, while product_variant_name,
// notes and empty metadata lose their key. Each guard spans both the key and its value, since a
// key without a value would break the JSON. modifiers has no guard, so an empty list goes out as
// [].
void OrderItemResponse::WriteJson(util::JsonWriter& json) const {
  json.BeginObject();
  json.Key("id");
  json.String(id);
  json.Key("order_id");
  json.String(order_id);
  json.Key("product_id");
  json.String(product_id);
  json.Key("product_name");
  json.String(product_name);
  json.Key("product_variant_id");
  json.StringOrNull(product_variant_id);
  if (product_variant_name.has_value()) {
    json.Key("product_variant_name");
    json.String(*product_variant_name);
  }
  json.Key("quantity");
  json.Int(quantity);
  json.Key("unit_price");
  json.Double(unit_price);
  json.Key("total_price");
  json.Double(total_price);
  json.Key("modifiers");
  json.Value(modifiers);
  if (notes.has_value()) {
    json.Key("notes");
    json.String(*notes);
  }
  if (!metadata.empty()) {
    json.Key("metadata");
    json.Value(metadata);
  }
  json.Key("status");
  json.String(status);
  json.Key("created_at");
  json.String(created_at);
  json.Key("updated_at");
  json.String(updated_at);
  json.EndObject();
}

void OrderResponse::WriteJson(util::JsonWriter& json) const {
  json.BeginObject();
  json.Key("id");
  json.String(id);
  json.Key("order_number");
  json.String(order_number);
  json.Key("outlet_id");
  json.String(outlet_id);
  json.Key("user_id");
  json.String(user_id);
  json.Key("table_number");
  json.StringOrNull(table_number);
  json.Key("order_type");
  json.String(order_type);
  json.Key("status");
  json.String(status);
  json.Key("subtotal");
  json.Double(subtotal);
  json.Key("tax_amount");
  json.Double(tax_amount);
  json.Key("discount_amount");
  json.Double(discount_amount);
  json.Key("total_amount");
  json.Double(total_amount);
  json.Key("notes");
  json.Null();
  if (!metadata.empty()) {
    json.Key("metadata");
    json.Value(metadata);
  }
  json.Key("created_at");
  json.String(created_at);
  json.Key("updated_at");
  json.String(updated_at);
  // An empty list drops the key, so a reader has to take a missing order_items as no items.
  if (!order_items.empty()) {
    json.Key("order_items");
    json.BeginArray();
    for (const OrderItemResponse& item : order_items) item.WriteJson(json);
    json.EndArray();
  }
  json.EndObject();
}

Json PaymentOrderItemResponse::ToJson() const {
  return Json{{"id", id},         {"payment_id", payment_id}, {"order_item_id", order_item_id},
              {"amount", amount}, {"created_at", created_at}, {"updated_at", updated_at}};
}

// The required values form the first object and the rest are added by key. split_number,
// split_total and refund_amount have no guard, so they appear even at their defaults of 1, 1 and
// 0.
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

void AddToOrderResponse::WriteJson(util::JsonWriter& json) const {
  json.BeginObject();
  json.Key("order_id");
  json.String(order_id);
  json.Key("order_number");
  json.String(order_number);
  // Unlike order_items in an order, added_items has no emptiness guard: with nothing added it is
  // written as [].
  json.Key("added_items");
  json.BeginArray();
  for (const OrderItemResponse& item : added_items) item.WriteJson(json);
  json.EndArray();
  json.Key("updated_order");
  updated_order.WriteJson(json);
  json.EndObject();
}

void ListOrdersResponse::WriteJson(util::JsonWriter& json) const {
  // page and limit are both int, so swapping them in this call would still compile and send wrong
  // paging.
  WriteListPage(json, "orders", orders, total_count, page, limit, total_pages);
}

}  // namespace contract
