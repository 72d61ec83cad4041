#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "internal/models/list_page.h"
#include "internal/util/money.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace models {

using Json = nlohmann::ordered_json;

// Nothing here derives total_price, total_cost or the two refund flags from the other fields, so
// code that fills this struct has to set each of them itself.
struct OrderItemResponse {
  util::Uuid id;
  util::Uuid order_id;
  util::Uuid product_id;
  std::string product_name;  // empty when the product was not loaded
  std::optional<util::Uuid> product_variant_id;
  std::optional<std::string> product_variant_name;  // absent when the variant was not loaded
  std::int64_t quantity = 0;
  util::Money unit_price;
  util::Money total_price;
  util::Money unit_cost;
  util::Money total_cost;
  util::Money refund_amount;
  std::int64_t refund_quantity = 0;
  bool is_partially_refunded = false;
  bool is_fully_refunded = false;
  std::optional<std::string> refund_reason;
  std::optional<util::Timestamp> refunded_at;
  std::optional<util::Uuid> refunded_by;
  // Starts as an empty array, since a default-constructed Json is null and would be written as
  // null instead of [].
  Json modifiers = Json::array();
  std::optional<std::string> notes;
  Json metadata = Json::object();
  std::string status;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

// Assigns an amount of one payment to one order item, which lets a payment cover chosen items of
// the order.
struct PaymentOrderItemResponse {
  util::Uuid id;
  util::Uuid payment_id;
  util::Uuid order_item_id;
  util::Money amount;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

struct PaymentResponse {
  util::Uuid id;
  util::Uuid order_id;
  util::Uuid payment_method_id;
  util::Money amount;
  std::string status;
  std::optional<std::string> transaction_id;
  // With both defaults at 1, a payment that is not split reads as part 1 of 1.
  std::int64_t split_number = 1;
  std::int64_t split_total = 1;
  std::optional<std::string> split_description;
  util::Money refund_amount;
  std::optional<std::string> refund_reason;
  std::optional<util::Timestamp> refunded_at;
  std::optional<util::Uuid> refunded_by;
  Json metadata = Json::object();
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
  std::vector<PaymentOrderItemResponse> payment_order_items;
};

// The void and refund flags stand beside status and payment_status as separate fields; setting one
// does not change another.
struct OrderResponse {
  util::Uuid id;
  util::Uuid organization_id;
  util::Uuid outlet_id;
  util::Uuid user_id;
  std::optional<util::Uuid> customer_id;
  std::string order_number;
  std::optional<std::string> table_number;
  std::string order_type;
  std::string status;
  util::Money subtotal;
  util::Money tax_amount;
  util::Money discount_amount;
  util::Money total_amount;
  util::Money total_cost;
  std::string payment_status;
  util::Money refund_amount;
  bool is_void = false;
  bool is_refund = false;
  std::optional<std::string> void_reason;
  std::optional<util::Timestamp> voided_at;
  std::optional<util::Uuid> voided_by;
  std::optional<std::string> refund_reason;
  std::optional<util::Timestamp> refunded_at;
  std::optional<util::Uuid> refunded_by;
  std::optional<std::string> notes;  // orders keep no notes: always absent
  Json metadata = Json::object();
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
  std::vector<OrderItemResponse> order_items;
  std::vector<PaymentResponse> payments;
};

// One line to order; the server sets its prices. unit_price is checked only.
struct CreateOrderItemRequest {
  util::Uuid product_id;
  std::optional<util::Uuid> product_variant_id;
  std::int64_t quantity = 0;
  std::optional<util::Money> unit_price;
  Json modifiers = Json::array();
  std::optional<std::string> notes;
  Json metadata = Json::object();
};

struct CreateOrderRequest {
  util::Uuid outlet_id;
  util::Uuid user_id;  // the caller
  std::optional<util::Uuid> customer_id;
  std::optional<std::string> table_number;
  std::string order_type;
  std::vector<CreateOrderItemRequest> order_items;
  std::optional<std::string> notes;  // not stored
  std::optional<std::string> customer_name;
};

struct AddToOrderRequest {
  std::vector<CreateOrderItemRequest> order_items;
  std::optional<std::string> notes;  // not stored
  std::optional<Json> metadata;      // merged key by key into the order's
};

// added_items lists the new lines on their own, while updated_order carries the order with its own
// order_items list.
struct AddToOrderResponse {
  util::Uuid order_id;
  std::string order_number;
  std::vector<OrderItemResponse> added_items;
  OrderResponse updated_order;
};

// One payment's share of one order item.
struct CreatePaymentOrderItemRequest {
  util::Uuid order_item_id;
  util::Money amount;
};

// A checked payment request: the amounts fit their columns and the shares,
// when given, add up to the amount.
struct CreatePaymentRequest {
  util::Uuid order_id;
  util::Uuid payment_method_id;
  util::Money amount;
  std::optional<std::string> transaction_id;
  std::int64_t split_number = 0;  // 0 stores 1
  std::int64_t split_total = 0;   // 0 stores 1
  std::optional<std::string> split_description;
  std::vector<CreatePaymentOrderItemRequest> payment_order_items;
  Json metadata = Json::object();
};

// The orders of the caller's organization; the optional fields narrow the list.
struct ListOrdersRequest {
  std::optional<util::Uuid> outlet_id;
  std::optional<util::Uuid> user_id;
  std::optional<util::Uuid> customer_id;
  std::optional<std::string> order_type;
  std::optional<std::string> status;
  std::optional<std::string> payment_status;
  // Three states: absent does not filter, true keeps voided orders, and false keeps those not
  // voided. False is therefore not the same as leaving it out.
  std::optional<bool> is_void;
  std::optional<bool> is_refund;
  std::optional<util::Timestamp> date_from;  // inclusive
  std::optional<util::Timestamp> date_to;    // inclusive
  std::string search;                        // part of the order number; empty for none
  int page = 1;
  int limit = 10;
};

using ListOrdersResponse = ListPage<OrderResponse>;

// An absent field leaves the stored value as it is.
struct UpdateOrderRequest {
  std::optional<std::string> table_number;
  std::optional<std::string> status;  // stored as sent
  std::optional<util::Money> discount_amount;
  std::optional<std::string> notes;  // not stored
  std::optional<Json> metadata;      // merged key by key into the order's
};

struct SetOrderCustomerRequest {
  util::Uuid customer_id;
};

struct SetOrderCustomerResponse {
  util::Uuid order_id;
  util::Uuid customer_id;
  std::string message;
};

struct VoidItemRequest {
  util::Uuid order_item_id;
  std::int64_t quantity = 0;
};

// type "ALL" voids the whole order, "ITEM" the units of the listed lines.
struct VoidOrderRequest {
  util::Uuid order_id;
  std::string reason;
  std::string type;
  std::vector<VoidItemRequest> items;
};

}  // namespace models
