#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "internal/entities/inventory_movement.h"
#include "internal/processor/order_amounts.h"
#include "internal/processor/order_processor.h"
#include "internal/util/quantity.h"
#include "internal/util/string_util.h"

namespace processor {
namespace {

constexpr std::size_t kMovementReasonLength = 255;  // inventory_movements.reason
constexpr std::string_view kNoReason = "No reason provided";

util::Error Refused(std::string message) {
  return util::Error(std::move(message), util::ErrorKind::kRefused);
}

const std::string* GivenText(const std::optional<std::string>& text) {
  return text.has_value() && !text->empty() ? &*text : nullptr;
}

// The units of an order's line that its sales took out and its refunds put back.
struct LineStock {
  std::int64_t sold = 0;
  std::int64_t back = 0;
};

// By order item, from the movements of the order, which name their line in
// their metadata; the ledger counts whole units in thousandths.
std::map<util::Uuid, LineStock> StockByLine(
    const std::vector<entities::InventoryMovement>& movements) {
  std::map<util::Uuid, LineStock> lines;
  for (const entities::InventoryMovement& movement : movements) {
    const auto item = movement.metadata.find("order_item_id");
    if (item == movement.metadata.end() || !item->is_string()) continue;
    LineStock& line = lines[util::Uuid::ParseOrNil(item->get<std::string>())];
    const std::int64_t units = movement.quantity.thousandths() / 1000;
    if (movement.movement_type == entities::kMovementSale) line.sold -= units;
    if (movement.movement_type == entities::kMovementRefund) line.back += units;
  }
  return lines;
}

// What the order's payments still hold: the completed ones whole, the
// refunded ones less what was refunded of them.
util::Money Kept(const std::vector<entities::Payment>& payments) {
  util::Money kept;
  for (const entities::Payment& payment : payments) {
    if (payment.status == entities::kPaymentTransactionCompleted) kept += payment.amount;
    if (payment.status == entities::kPaymentTransactionRefunded) {
      kept += payment.amount - payment.refund_amount;
    }
  }
  return kept;
}

// The units of a line sold that should be back in stock: those the money
// kept no longer pays for at the order's total. The units paid for are
// rounded up, so that each refund puts back its share of the line truncated
// (25.00 of 100.00 on 4 units: 1) and the refunds of every payment put back
// the whole line, never more.
std::int64_t UnitsToBeBack(std::int64_t sold, util::Money kept, util::Money total) {
  if (sold <= 0) return 0;
  if (kept <= util::Money()) return sold;
  if (total <= util::Money()) return 0;
  const __int128 paid_for =
      (static_cast<__int128>(kept.cents()) * sold + total.cents() - 1) / total.cents();
  return paid_for >= sold ? 0 : sold - static_cast<std::int64_t>(paid_for);
}

// The share of the order's total that a refund gives back, as the ledger records it.
double RefundRatio(util::Money amount, util::Money total) {
  if (total <= util::Money()) return 0;
  return static_cast<double>(amount.cents()) / static_cast<double>(total.cents());
}

// One line's units going back to stock.
struct PutBack {
  const entities::OrderItem* item;
  std::int64_t units;
};

}  // namespace

util::Status OrderProcessorImpl::RefundOrder(const util::OrganizationScope& scope,
                                             const util::Uuid& order_id,
                                             const models::RefundOrderRequest& request,
                                             const util::Uuid& user_id) {
  return db_->InTransaction([&](db::Executor& tx) -> util::Status {
    // Locked for the whole refund: a second refund of the order waits, then
    // finds it refunded.
    util::Result<repository::LockedOrder> order = orders_->GetByIDForUpdate(tx, scope, order_id);
    if (!order.ok()) return order.error().Wrap("order not found");
    entities::Order& row = order->row();
    if (row.is_refund) return Refused("order is already refunded");
    if (row.payment_status != entities::kPaymentStatusCompleted) {
      return Refused("order is not paid, cannot refund");
    }
    const std::string* given = GivenText(request.reason);
    const std::string reason = given != nullptr ? *given : std::string(kNoReason);
    if (request.refund_amount.has_value()) {
      if (*request.refund_amount > row.total_amount) {
        return Refused("refund amount cannot exceed order total");
      }
      row.refund_amount = *request.refund_amount;
    } else if (util::Status refunded = RefundItems(tx, *order, request, reason, user_id);
               !refunded.ok()) {
      return refunded;
    }
    if (util::Status updated = orders_->Update(tx, *order); !updated.ok()) {
      return updated.error().Wrap("failed to update order refund amount");
    }
    if (util::Status marked = orders_->RefundOrder(tx, *order, reason, user_id); !marked.ok()) {
      return marked.error().Wrap("failed to mark order as refunded");
    }
    return util::Ok();
  });
}

util::Status OrderProcessorImpl::RefundItems(db::Executor& tx, repository::LockedOrder& order,
                                             const models::RefundOrderRequest& request,
                                             const std::string& reason, const util::Uuid& user_id) {
  util::Money refunded;
  for (const models::RefundOrderItemRequest& requested : request.order_items) {
    // Read under the order's lock, after this request's earlier lines: a
    // line named twice counts its first refund.
    util::Result<entities::OrderItem> item =
        items_->GetByID(tx, order.scope(), requested.order_item_id);
    if (!item.ok()) return item.error().Wrap("order item not found");
    if (item->order_id != order.id()) return Refused("order item does not belong to this order");
    // Voids and refunds both count in refund_quantity.
    const std::int64_t open = item->quantity - item->refund_quantity;
    const std::int64_t quantity = requested.refund_quantity > 0 ? requested.refund_quantity : open;
    if (quantity > item->quantity) {
      return Refused("refund quantity cannot exceed original quantity");
    }
    if (quantity <= 0 || quantity > open) {
      return Refused("refund quantity cannot exceed the units not yet refunded or voided");
    }
    const std::optional<util::Money> amount = requested.refund_amount.has_value()
                                                  ? requested.refund_amount
                                                  : item->unit_price.Times(quantity);
    if (!amount.has_value() || !util::FitsAmountColumn(item->refund_amount + *amount)) {
      return AmountsTooLarge();
    }
    refunded += *amount;
    if (!util::FitsAmountColumn(refunded)) return AmountsTooLarge();
    const std::string* own = GivenText(requested.reason);
    if (util::Status done = items_->RefundOrderItem(
            tx, order, item->id, quantity, own != nullptr ? *own : reason, *amount, user_id);
        !done.ok()) {
      return done.error().Wrap("failed to refund order item");
    }
  }
  order.row().refund_amount = refunded;
  return util::Ok();
}

util::Status OrderProcessorImpl::RefundPayment(const util::OrganizationScope& scope,
                                               const util::Uuid& payment_id, util::Money amount,
                                               const std::string& reason,
                                               const util::Uuid& user_id) {
  const util::Uuid& organization_id = scope.organization_id();
  return db_->InTransaction([&](db::Executor& tx) -> util::Status {
    util::Result<entities::Payment> named = payments_->GetByID(tx, organization_id, payment_id);
    if (!named.ok()) return named.error().Wrap("payment not found");
    // A payment changes only under its order's lock, so the order's payments
    // are read again under it: of two refunds of one payment the second
    // finds it refunded, and refunds of one order's payments run one after
    // the other.
    util::Result<repository::LockedOrder> order =
        orders_->GetByIDForUpdate(tx, scope, named->order_id);
    if (!order.ok()) return order.error().Wrap("failed to get order");
    util::Result<std::vector<entities::Payment>> payments =
        payments_->GetByOrderID(tx, organization_id, order->id());
    if (!payments.ok()) return payments.error().Wrap("payment not found");
    const auto payment =
        std::find_if(payments->begin(), payments->end(),
                     [&](const entities::Payment& paid) { return paid.id == payment_id; });
    if (payment == payments->end()) return util::NotFoundError().Wrap("payment not found");
    if (!payment->CanBeRefunded()) return Refused("payment is not completed, cannot refund");
    if (amount > payment->amount) return Refused("refund amount cannot exceed payment amount");

    if (util::Status refunded =
            payments_->RefundPayment(tx, organization_id, payment_id, amount, reason, user_id);
        !refunded.ok()) {
      return refunded.error().Wrap("failed to refund payment");
    }
    payment->status = std::string(entities::kPaymentTransactionRefunded);
    payment->refund_amount = amount;
    entities::Order& row = order->row();
    row.refund_amount += amount;
    if (!util::FitsAmountColumn(row.refund_amount)) return AmountsTooLarge();
    if (util::Status updated = orders_->Update(tx, *order); !updated.ok()) {
      return updated.error().Wrap("failed to update order refund amount");
    }
    return PutStockBack(tx, *order, *payments, *payment, amount, reason, user_id);
  });
}

util::Status OrderProcessorImpl::PutStockBack(db::Executor& tx,
                                              const repository::LockedOrder& order,
                                              const std::vector<entities::Payment>& payments,
                                              const entities::Payment& payment, util::Money amount,
                                              const std::string& reason,
                                              const util::Uuid& user_id) {
  const util::OrganizationScope& scope = order.scope();
  const entities::Order& row = order.row();
  util::Result<std::vector<entities::InventoryMovement>> movements =
      ledger_->GetByOrderID(tx, scope, order.id());
  if (!movements.ok()) return movements.error().Wrap("failed to get inventory movements of order");
  const std::map<util::Uuid, LineStock> stock = StockByLine(*movements);
  // An order not fully paid never took its stock out: nothing goes back.
  if (stock.empty()) return util::Ok();
  const util::Money kept = Kept(payments);
  util::Result<std::vector<entities::OrderItem>> items = items_->GetByLockedOrder(tx, order);
  if (!items.ok()) return items.error().Wrap("failed to get order items for inventory adjustment");

  std::vector<PutBack> put_back;
  for (const entities::OrderItem& item : *items) {
    const auto line = stock.find(item.id);
    if (line == stock.end()) continue;
    const std::int64_t units =
        UnitsToBeBack(line->second.sold, kept, row.total_amount) - line->second.back;
    if (units > 0) put_back.push_back({&item, units});
  }
  if (put_back.empty()) return util::Ok();
  // The stock rows in product order, as every writer of several locks them.
  std::sort(put_back.begin(), put_back.end(), [](const PutBack& a, const PutBack& b) {
    return std::tie(a.item->product_id, a.item->id) < std::tie(b.item->product_id, b.item->id);
  });
  const std::string movement_reason(
      util::CharacterPrefix("Refund: " + reason, kMovementReasonLength));
  const std::string notes = "Order: " + row.order_number + ", Payment: " + payment.id.ToString() +
                            ", Refund Amount: " + amount.ToString();
  const double ratio = RefundRatio(amount, row.total_amount);
  for (const PutBack& back : put_back) {
    const entities::OrderItem& item = *back.item;
    const std::string product = item.product_id.ToString();
    util::Result<repository::AdjustedStock> changed =
        inventory_->AdjustQuantity(tx, scope, row.outlet_id, item.product_id, back.units);
    if (!changed.ok()) {
      return changed.error().Wrap("failed to restore inventory for product " + product);
    }
    if (changed->row.quantity > util::kMaxStockUnits) {
      return Refused("the stock of product " + product + " would pass " +
                     std::to_string(util::kMaxStockUnits));
    }
    entities::InventoryMovement movement;
    movement.outlet_id = row.outlet_id;
    movement.item_id = item.product_id;
    movement.item_type = std::string(entities::kMovementItemProduct);
    movement.movement_type = std::string(entities::kMovementRefund);
    movement.quantity = *util::Quantity::FromUnits(back.units);
    movement.previous_quantity = util::Quantity::FromUnits(changed->row.quantity - back.units);
    movement.new_quantity = util::Quantity::FromUnits(changed->row.quantity);
    movement.unit_cost = item.unit_cost;
    movement.total_cost = util::StockCost::Of(item.unit_cost, movement.quantity);
    movement.reference_type = std::string(entities::kMovementReferenceRefund);
    movement.reference_id = payment.id;
    movement.order_id = order.id();
    movement.payment_id = payment.id;
    movement.user_id = user_id;
    movement.reason = movement_reason;
    movement.notes = notes;
    movement.metadata = {{"order_item_id", item.id.ToString()}, {"refund_ratio", ratio}};
    if (util::Status created = ledger_->Create(tx, scope, movement); !created.ok()) {
      return created.error().Wrap("failed to create inventory movement for refund product " +
                                  product);
    }
  }
  return util::Ok();
}

}  // namespace processor
