#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/entities/json_columns.h"
#include "internal/entities/outlet.h"
#include "internal/entities/payment_method.h"
#include "internal/entities/product.h"
#include "internal/entities/product_variant.h"
#include "internal/util/money.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// Statuses and flags, the exact texts stored and compared byte for byte
// (the reports read them too).
inline constexpr std::string_view kOrderStatusPending = "pending";
inline constexpr std::string_view kOrderStatusCompleted = "completed";
inline constexpr std::string_view kOrderStatusCancelled = "cancelled";
inline constexpr std::string_view kPaymentStatusPending = "pending";
inline constexpr std::string_view kPaymentStatusPartial = "partial-refunded";  // a balance remains
inline constexpr std::string_view kPaymentStatusCompleted = "completed";
inline constexpr std::string_view kOrderItemStatusPending = "pending";
inline constexpr std::string_view kOrderItemStatusCancelled = "cancelled";
inline constexpr std::string_view kPaymentTransactionCompleted = "completed";
inline constexpr std::string_view kPaymentTransactionRefunded = "refunded";

// The order types in use: "dine_in", "takeout", "delivery".
bool IsValidOrderType(std::string_view order_type);

// A row of "payment_order_items": the share of one payment paying one item.
struct PaymentOrderItem {
  util::Uuid id;
  util::Uuid payment_id;
  util::Uuid order_item_id;
  util::Money amount;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

// A row of "payments": money taken against an order.
struct Payment {
  util::Uuid id;
  util::Uuid order_id;
  util::Uuid payment_method_id;
  util::Money amount;
  std::string status;  // "completed", then "refunded"
  std::optional<std::string> transaction_id;
  std::int64_t split_number = 1;  // 0 on insert stores 1
  std::int64_t split_total = 1;   // 0 on insert stores 1
  std::optional<std::string> split_description;
  util::Money refund_amount;
  std::optional<std::string> refund_reason;
  std::optional<util::Timestamp> refunded_at;
  std::optional<util::Uuid> refunded_by;
  Metadata metadata = Metadata::object();
  util::Timestamp created_at{};
  util::Timestamp updated_at{};

  // Relations, filled only by the reads that say so.
  std::optional<PaymentMethod> payment_method;
  std::vector<PaymentOrderItem> payment_order_items;

  bool CanBeRefunded() const { return status == kPaymentTransactionCompleted; }
  bool IsSuccessful() const { return status == kPaymentTransactionCompleted; }
};

// A row of "order_items": one product line of an order. Prices are set by
// the server at the time of ordering.
struct OrderItem {
  util::Uuid id;
  util::Uuid order_id;
  util::Uuid product_id;
  std::optional<util::Uuid> product_variant_id;
  std::int64_t quantity = 0;  // at least 1, never lowered after insert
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
  Modifiers modifiers = Modifiers::array();  // NULL reads as an empty list
  std::optional<std::string> notes;
  Metadata metadata = Metadata::object();
  std::string status;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};

  // Relations, filled only by the reads that say so.
  std::optional<Product> product;
  std::optional<ProductVariant> product_variant;

  bool CanBeModified() const { return status == kOrderItemStatusPending; }
};

// A row of "orders": one sale at one outlet. The number is unique per outlet.
struct Order {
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
  Metadata metadata = Metadata::object();  // key "customer_name": the name given at creation
  util::Timestamp created_at{};
  util::Timestamp updated_at{};

  // Relations, filled only by the reads that say so.
  std::optional<Outlet> outlet;
  std::vector<OrderItem> order_items;  // by created_at, then id
  std::vector<Payment> payments;       // by created_at, then id

  bool CanBeModified() const { return status == kOrderStatusPending; }
  bool CanBeCancelled() const {
    return status != kOrderStatusCompleted && status != kOrderStatusCancelled;
  }
  // The sum of the loaded payments that are completed.
  util::Money GetTotalPaid() const {
    util::Money paid;
    for (const Payment& payment : payments) {
      if (payment.IsSuccessful()) paid = paid + payment.amount;
    }
    return paid;
  }
  bool IsFullyPaid() const { return GetTotalPaid() >= total_amount; }
};

// A row of "order_sequences": the last order number issued to one outlet in
// one calendar month.
struct OrderSequence {
  util::Uuid id;
  util::Uuid organization_id;
  util::Uuid outlet_id;
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t sequence_number = 0;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

inline bool IsValidOrderType(std::string_view order_type) {
  return order_type == "dine_in" || order_type == "takeout" || order_type == "delivery";
}

}  // namespace entities
