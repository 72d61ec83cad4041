/*
 * Takes a payment against an order and settles the order once the payments cover its total.
 * CreatePayment does the checks and CreatePaymentWithInventoryMovement the writes, both on one
 * transaction that holds the order's row lock, so the balance that was checked is still the
 * balance when the payment is stored. Control passes from the order's state to the payment method,
 * the sum already paid and the payment row, then either to the partial status or to the paid
 * status and the stock.
 */
#include <string>
#include <utility>

#include "internal/mappers/order_mapper.h"
#include "internal/processor/order_processor.h"
#include "internal/processor/order_stock.h"

namespace processor {
namespace {

util::Error Refused(std::string message) {
  return util::Error(std::move(message), util::ErrorKind::kRefused);
}

}  // namespace

util::Result<models::PaymentResponse> OrderProcessorImpl::CreatePayment(
    const util::OrganizationScope& scope, const models::CreatePaymentRequest& request) {
  util::Result<entities::Payment> payment =
      db_->InTransaction([&](db::Executor& tx) -> util::Result<entities::Payment> {
        // Every payment of the order queues here, so the payments it sees
        // below are all that have committed, and none can commit meanwhile.
        util::Result<repository::LockedOrder> order =
            orders_->GetByIDForUpdate(tx, scope, request.order_id);
        if (!order.ok()) return order.error().Wrap("order not found");
        const entities::Order& row = order->row();
        if (row.is_void) return Refused("cannot process payment for voided order");
        if (row.payment_status == entities::kPaymentStatusCompleted) {
          return Refused("order is already fully paid");
        }
        if (util::Result<entities::PaymentMethod> method =
                payment_methods_->GetByID(tx, scope, request.payment_method_id);
            !method.ok()) {
          return method.error().Wrap("payment method not found");
        }
        util::Result<util::Money> paid = PaidOn(tx, *order);
        if (!paid.ok()) return paid.error();
        // The whole remaining balance may be paid, but no cent more: with a total of 100.00 and
        // 60.00 paid, 40.00 passes and 40.01 is refused.
        if (row.total_amount - *paid < request.amount) {
          return Refused("payment amount exceeds remaining balance");
        }
        return CreatePaymentWithInventoryMovement(tx, *order, request, *paid);
      });
  if (!payment.ok()) return payment.error();
  return mappers::PaymentEntityToResponse(*payment);
}

util::Result<entities::Payment> OrderProcessorImpl::CreatePaymentWithInventoryMovement(
    db::Executor& tx, repository::LockedOrder& order, const models::CreatePaymentRequest& request,
    util::Money total_paid) {
  entities::Payment payment;
  payment.order_id = order.id();
  payment.payment_method_id = request.payment_method_id;
  payment.amount = request.amount;
  // Stored as completed at once, so PaidOn counts this payment when the next one of the order is
  // checked.
  payment.status = std::string(entities::kPaymentTransactionCompleted);
  payment.transaction_id = request.transaction_id;
  payment.split_number = request.split_number;
  payment.split_total = request.split_total;
  payment.split_description = request.split_description;
  payment.metadata = request.metadata;
  for (const models::CreatePaymentOrderItemRequest& share : request.payment_order_items) {
    entities::PaymentOrderItem item;
    item.order_item_id = share.order_item_id;
    item.amount = share.amount;
    payment.payment_order_items.push_back(item);
  }
  // The order is locked and the organization's: inserting nothing means a
  // share names an item of no order of it.
  if (util::Status created = payments_->Create(tx, order.scope().organization_id(), payment);
      !created.ok()) {
    return created.error().Wrap(created.error().IsNotFound() ? "order item not found"
                                                             : "failed to create payment");
  }
  // total_paid was summed before this payment was inserted, so its amount is added here; a sum
  // taken after Create would count it twice. With a total of 100.00 and 60.00 paid before, 30.00
  // makes 90.00 and the order stays partial, while 40.00 makes 100.00 and falls through to
  // completion.
  if (order.row().total_amount > total_paid + payment.amount) {
    if (util::Status marked =
            orders_->UpdatePaymentStatus(tx, order, std::string(entities::kPaymentStatusPartial));
        !marked.ok()) {
      return marked.error().Wrap("failed to update order payment status");
    }
    // A partial payment leaves the stock alone. It goes out with the completing payment, after
    // which CreatePayment refuses further ones.
    return payment;
  }
  // Both statuses in one statement: one round trip less under the order's lock.
  if (util::Status marked = orders_->MarkFullyPaid(tx, order); !marked.ok()) {
    return marked.error().Wrap("failed to update order payment status");
  }
  util::Result<std::vector<entities::OrderItem>> items = items_->GetByLockedOrder(tx, order);
  if (!items.ok()) return items.error().Wrap("failed to get order items for inventory adjustment");
  if (util::Status taken =
          TakeOutSoldStock(tx, *inventory_, *ledger_, order, std::move(*items), payment);
      !taken.ok()) {
    // Returned from inside the transaction, so a stock failure also undoes the payment and the
    // order's statuses.
    return taken.error();
  }
  return payment;
}

}  // namespace processor
