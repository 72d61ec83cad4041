#include "internal/processor/order_stock.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "internal/util/quantity.h"

namespace processor {
namespace {

constexpr std::string_view kSaleReason = "Sale from order payment";

std::string ForProduct(const std::string& what, const util::Uuid& product_id) {
  return what + " for product " + product_id.ToString();
}

}  // namespace

util::Status TakeOutSoldStock(db::Executor& tx, repository::InventoryRepository& inventory,
                              repository::InventoryMovementRepository& ledger,
                              const repository::LockedOrder& order,
                              std::vector<entities::OrderItem> items,
                              const entities::Payment& payment) {
  const entities::Order& row = order.row();
  std::stable_sort(items.begin(), items.end(),
                   [](const entities::OrderItem& a, const entities::OrderItem& b) {
                     return a.product_id < b.product_id;
                   });
  std::vector<entities::InventoryMovement> movements;
  movements.reserve(items.size());
  for (const entities::OrderItem& item : items) {
    // Units voided before the payment were never sold: they stay in stock.
    const std::int64_t units = item.quantity - item.refund_quantity;
    if (units <= 0) continue;
    // The ledger records the quantity, the stock before and after, in
    // numeric(12,3): a line past what a stock row holds cannot be recorded.
    const std::optional<util::Quantity> sold =
        units <= util::kMaxStockUnits ? util::Quantity::FromUnits(units) : std::nullopt;
    if (!sold.has_value()) {
      return util::Error(ForProduct("failed to create inventory movement", item.product_id) +
                             ": quantity past the ledger's range",
                         util::ErrorKind::kRefused);
    }
    util::Result<repository::AdjustedStock> adjusted =
        inventory.AdjustQuantity(tx, order.scope(), row.outlet_id, item.product_id, -units);
    if (!adjusted.ok()) {
      return adjusted.error().Wrap(ForProduct("failed to adjust inventory", item.product_id));
    }
    // Before is after plus the units sold, also when the floor at 0 cut the
    // change short: the ledger records what was sold.
    const std::optional<util::Quantity> after = util::Quantity::FromUnits(adjusted->row.quantity);
    const std::optional<util::Quantity> before =
        util::Quantity::FromUnits(adjusted->row.quantity + units);
    entities::InventoryMovement movement;
    movement.outlet_id = row.outlet_id;
    movement.item_id = item.product_id;
    movement.item_type = std::string(entities::kMovementItemProduct);
    movement.movement_type = std::string(entities::kMovementSale);
    movement.quantity = util::Quantity::FromThousandths(-sold->thousandths());
    movement.previous_quantity = before;
    movement.new_quantity = after;
    movement.unit_cost = item.unit_cost;
    movement.total_cost = util::StockCost::Of(item.unit_cost, *sold);
    movement.reference_type = std::string(entities::kMovementReferencePayment);
    movement.reference_id = payment.id;
    movement.order_id = order.id();
    movement.payment_id = payment.id;
    movement.user_id = row.user_id;
    movement.reason = std::string(kSaleReason);
    movement.notes = "Order: " + row.order_number + ", Payment: " + payment.id.ToString();
    movement.metadata = entities::Metadata{{"order_item_id", item.id.ToString()}};
    movements.push_back(std::move(movement));
  }
  // The movements go in together once every stock row is changed: one round
  // trip, not one per item, while the rows are locked.
  if (util::Status created = ledger.CreateMany(tx, order.scope(), movements); !created.ok()) {
    return created.error().Wrap("failed to create inventory movements");
  }
  return util::Ok();
}

}  // namespace processor
