#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/entities/json_columns.h"
#include "internal/entities/order.h"
#include "internal/entities/outlet.h"
#include "internal/entities/product.h"
#include "internal/util/money.h"
#include "internal/util/quantity.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// Movement types, the exact texts stored in movement_type.
inline constexpr std::string_view kMovementSale = "sale";
inline constexpr std::string_view kMovementPurchase = "purchase";
inline constexpr std::string_view kMovementAdjustment = "adjustment";
inline constexpr std::string_view kMovementTransferIn = "transfer_in";
inline constexpr std::string_view kMovementTransferOut = "transfer_out";
inline constexpr std::string_view kMovementRefund = "refund";
inline constexpr std::string_view kMovementVoid = "void";
inline constexpr std::string_view kMovementDamage = "damage";
inline constexpr std::string_view kMovementExpiry = "expiry";
inline constexpr std::string_view kMovementReturn = "return";

// Reference types: what record caused a movement.
inline constexpr std::string_view kMovementReferencePayment = "payment";
inline constexpr std::string_view kMovementReferenceRefund = "refund";

// The item_type of a product item.
inline constexpr std::string_view kMovementItemProduct = "PRODUCT";

// A row of "inventory_movements": one recorded change of one item's stock at
// one outlet. Rows are only inserted, never changed. quantity is signed
// (negative takes stock out); costs are non-negative amounts.
struct InventoryMovement {
  util::Uuid id;
  util::Uuid organization_id;
  util::Uuid outlet_id;
  util::Uuid item_id;  // a product id
  std::string item_type;
  std::string movement_type;
  util::Quantity quantity;
  std::optional<util::Quantity> previous_quantity;
  std::optional<util::Quantity> new_quantity;
  util::Money unit_cost;
  util::StockCost total_cost;
  std::optional<std::string> reference_type;
  std::optional<util::Uuid> reference_id;
  std::optional<util::Uuid> order_id;
  std::optional<util::Uuid> payment_id;
  util::Uuid user_id;
  std::optional<std::string> reason;
  std::optional<std::string> notes;
  Metadata metadata = Metadata::object();  // empty on insert takes the column default
  util::Timestamp created_at{};

  // Relations, filled only by the reads that say so.
  std::optional<Outlet> outlet;
  std::optional<Product> product;  // with its category
  std::optional<Order> order;      // the row alone
  std::optional<Payment> payment;  // the row alone

  bool IsPositiveMovement() const { return quantity > util::Quantity(); }
  bool IsNegativeMovement() const { return quantity < util::Quantity(); }
  // The label of the movement type, matched exactly; "Unknown" for any other text.
  std::string_view GetMovementDescription() const;
};

inline std::string_view InventoryMovement::GetMovementDescription() const {
  struct Label {
    std::string_view type;
    std::string_view label;
  };
  static constexpr Label kLabels[] = {
      {kMovementSale, "Sale"},
      {kMovementPurchase, "Purchase"},
      {kMovementAdjustment, "Manual Adjustment"},
      {kMovementTransferIn, "Transfer In"},
      {kMovementTransferOut, "Transfer Out"},
      {kMovementRefund, "Refund"},
      {kMovementVoid, "Void"},
      {kMovementDamage, "Damage"},
      {kMovementExpiry, "Expiry"},
      {kMovementReturn, "Return"},
  };
  for (const Label& entry : kLabels) {
    if (entry.type == movement_type) return entry.label;
  }
  return "Unknown";
}

}  // namespace entities
