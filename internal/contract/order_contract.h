#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/contract/response.h"
#include "internal/util/json_writer.h"
#include "internal/util/result.h"
#include "internal/util/uuid.h"

namespace contract {

// One line of an order as the client sends it; unit_price is checked, never
// used: the server prices every line from the catalogue.
struct CreateOrderItemRequest {
  util::Uuid product_id;
  std::optional<util::Uuid> product_variant_id;
  std::int64_t quantity = 0;
  std::optional<double> unit_price;
  std::optional<Json> modifiers;  // an array of objects
  std::optional<std::string> notes;
  std::optional<Json> metadata;
};

// user_id is read but replaced by the caller; notes is not stored.
struct CreateOrderRequest {
  util::Uuid outlet_id;
  util::Uuid user_id;
  std::optional<util::Uuid> customer_id;
  std::optional<std::string> table_number;
  std::string order_type;
  std::optional<std::string> notes;
  std::vector<CreateOrderItemRequest> order_items;
  std::optional<std::string> customer_name;

  static util::Result<CreateOrderRequest> FromJson(std::string_view body);
};

struct AddToOrderRequest {
  std::vector<CreateOrderItemRequest> order_items;
  std::optional<std::string> notes;  // not stored
  std::optional<Json> metadata;      // merged into the order's

  static util::Result<AddToOrderRequest> FromJson(std::string_view body);
};

// One payment's share of one order item.
struct CreatePaymentOrderItemRequest {
  util::Uuid order_item_id;
  double amount = 0;
};

// A payment of an order with one payment method; the split fields are
// stored as sent (1 when absent or 0) and compared with nothing.
struct CreatePaymentRequest {
  util::Uuid order_id;
  util::Uuid payment_method_id;
  double amount = 0;
  std::optional<std::string> transaction_id;
  std::int64_t split_number = 0;
  std::int64_t split_total = 0;
  std::optional<std::string> split_description;
  std::vector<CreatePaymentOrderItemRequest> payment_order_items;
  std::optional<Json> metadata;

  static util::Result<CreatePaymentRequest> FromJson(std::string_view body);
};

struct OrderItemResponse {
  std::string id;
  std::string order_id;
  std::string product_id;
  std::string product_name;
  std::optional<std::string> product_variant_id;    // null when none
  std::optional<std::string> product_variant_name;  // left out when absent
  std::int64_t quantity = 0;
  double unit_price = 0;
  double total_price = 0;
  Json modifiers = Json::array();
  std::optional<std::string> notes;  // left out when absent
  Json metadata = Json::object();    // left out when empty
  std::string status;
  std::string created_at;
  std::string updated_at;

  void WriteJson(util::JsonWriter& json) const;
};

// No organization, customer, cost, payment status, refund or void fields and
// no payments: those stay on the server.
struct OrderResponse {
  std::string id;
  std::string order_number;
  std::string outlet_id;
  std::string user_id;
  std::optional<std::string> table_number;
  std::string order_type;
  std::string status;
  double subtotal = 0;
  double tax_amount = 0;
  double discount_amount = 0;
  double total_amount = 0;
  Json metadata = Json::object();  // left out when empty
  std::string created_at;
  std::string updated_at;
  std::vector<OrderItemResponse> order_items;  // left out when empty

  void WriteJson(util::JsonWriter& json) const;  // "notes" is always null
};

struct PaymentOrderItemResponse {
  std::string id;
  std::string payment_id;
  std::string order_item_id;
  double amount = 0;
  std::string created_at;
  std::string updated_at;

  Json ToJson() const;
};

// Optional texts and times are left out when absent.
struct PaymentResponse {
  std::string id;
  std::string order_id;
  std::string payment_method_id;
  double amount = 0;
  std::string status;
  std::optional<std::string> transaction_id;
  std::int64_t split_number = 1;
  std::int64_t split_total = 1;
  std::optional<std::string> split_description;
  double refund_amount = 0;
  std::optional<std::string> refund_reason;
  std::optional<std::string> refunded_at;
  std::optional<std::string> refunded_by;
  Json metadata = Json::object();  // left out when empty
  std::string created_at;
  std::string updated_at;
  std::vector<PaymentOrderItemResponse> payment_order_items;  // left out when empty

  Json ToJson() const;
};

struct AddToOrderResponse {
  std::string order_id;
  std::string order_number;
  std::vector<OrderItemResponse> added_items;
  OrderResponse updated_order;

  void WriteJson(util::JsonWriter& json) const;
};

struct ListOrdersResponse {
  std::vector<OrderResponse> orders;
  std::int64_t total_count = 0;
  int page = 1;
  int limit = 10;
  int total_pages = 0;

  void WriteJson(util::JsonWriter& json) const;
};

// An absent (or null) field leaves the stored value as it is.
struct UpdateOrderRequest {
  std::optional<std::string> table_number;
  std::optional<std::string> status;
  std::optional<double> discount_amount;
  std::optional<std::string> notes;  // not stored
  std::optional<Json> metadata;      // merged into the order's

  static util::Result<UpdateOrderRequest> FromJson(std::string_view body);
};

struct SetOrderCustomerRequest {
  util::Uuid customer_id;

  static util::Result<SetOrderCustomerRequest> FromJson(std::string_view body);
};

struct SetOrderCustomerResponse {
  std::string order_id;
  std::string customer_id;
  std::string message;

  Json ToJson() const;
};

struct VoidItemRequest {
  util::Uuid order_item_id;
  std::int64_t quantity = 0;
};

// items is absent when the body did not send the key (or sent null); an
// empty list is sent.
struct VoidOrderRequest {
  util::Uuid order_id;
  std::string reason;
  std::string type;
  std::optional<std::vector<VoidItemRequest>> items;

  static util::Result<VoidOrderRequest> FromJson(std::string_view body);
};

struct VoidOrderResponse {
  std::string message;

  Json ToJson() const;
};

}  // namespace contract
