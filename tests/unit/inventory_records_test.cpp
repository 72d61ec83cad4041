// What the stock row and the stock ledger's row say about themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/entities/inventory.h"
#include "internal/entities/inventory_movement.h"

namespace {

// Ten types have a label and the match is exact: "Sale" with a capital and "sale " with a trailing
// space both give "Unknown". Stored types must therefore be lower case and trimmed, and an unknown
// one yields a label instead of an error.
TEST(InventoryMovement, DescriptionNamesTheTypeExactly) {
  struct Case {
    std::string type;
    std::string_view label;
  };
  const Case cases[] = {
      {"sale", "Sale"},
      {"purchase", "Purchase"},
      {"adjustment", "Manual Adjustment"},
      {"transfer_in", "Transfer In"},
      {"transfer_out", "Transfer Out"},
      {"refund", "Refund"},
      {"void", "Void"},
      {"damage", "Damage"},
      {"expiry", "Expiry"},
      {"return", "Return"},
      {"Sale", "Unknown"},
      {"sale ", "Unknown"},
      {"", "Unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    entities::InventoryMovement movement;
    movement.movement_type = c.type;
    EXPECT_EQ(movement.GetMovementDescription(), c.label);
  }
}

// Zero is neither positive nor negative, so code that treats "not positive" as outgoing would
// misread it. The values 1 and -1 sit right beside that boundary.
TEST(InventoryMovement, SignOfTheQuantityTellsTheDirection) {
  struct Case {
    std::int64_t quantity;
    bool positive;
    bool negative;
  };
  for (const Case& c : {Case{1, true, false}, Case{-1, false, true}, Case{0, false, false}}) {
    SCOPED_TRACE(c.quantity);
    entities::InventoryMovement movement;
    movement.quantity = util::Quantity::FromThousandths(c.quantity);
    EXPECT_EQ(movement.IsPositiveMovement(), c.positive);
    EXPECT_EQ(movement.IsNegativeMovement(), c.negative);
  }
}

// The comparison is "at or below": 4 at level 4 is low, 5 at level 4 is not. An item with no stock
// and a level of 0 also counts as low.
TEST(Inventory, LowStockIsAtOrBelowTheReorderLevel) {
  struct Case {
    std::int64_t quantity;
    std::int64_t reorder_level;
    bool low;
  };
  for (const Case& c : {Case{0, 0, true}, Case{4, 4, true}, Case{5, 4, false}, Case{3, 4, true}}) {
    // Two numbers identify a case, so both go into the trace.
    SCOPED_TRACE(testing::Message() << c.quantity << " at level " << c.reorder_level);
    entities::Inventory stock;
    stock.quantity = c.quantity;
    stock.reorder_level = c.reorder_level;
    EXPECT_EQ(stock.IsLowStock(), c.low);
  }
}

}  // namespace
