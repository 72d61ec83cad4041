#pragma once

#include <memory>
#include <vector>

#include "internal/db/database.h"
#include "internal/models/order_model.h"
#include "internal/models/order_refund_model.h"
#include "internal/repository/customer_repository.h"
#include "internal/repository/inventory_movement_repository.h"
#include "internal/repository/inventory_repository.h"
#include "internal/repository/order_item_repository.h"
#include "internal/repository/order_repository.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/payment_method_repository.h"
#include "internal/repository/payment_repository.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace processor {

// The rules of orders. Every operation names the caller's organization: an
// order, outlet, product, variant or customer of another organization is
// treated as missing. Prices come from the catalogue, tax from the outlet;
// money is counted in cents.
class OrderProcessor {
 public:
  virtual ~OrderProcessor() = default;

  // Draws the outlet's next number (after the checks that need no row), then stores the order with
  // its items in one transaction (a failure leaves no order; the number stays used).
  virtual util::Result<models::OrderResponse> CreateOrder(
      const util::OrganizationScope& scope, const models::CreateOrderRequest& request) = 0;
  // Adds items to an order that is neither voided nor fully paid, under the
  // order's row lock, and taxes the whole order again at the outlet's rate.
  // An order holds at most constants::kMaxLinesPerOrder lines and
  // kMaxLineTextBytesPerOrder bytes of client text in them.
  virtual util::Result<models::AddToOrderResponse> AddToOrder(
      const util::OrganizationScope& scope, const util::Uuid& order_id,
      const models::AddToOrderRequest& request) = 0;
  virtual util::Result<models::OrderResponse> GetOrderByID(const util::OrganizationScope& scope,
                                                           const util::Uuid& order_id) = 0;
  virtual util::Result<models::ListOrdersResponse> ListOrders(
      const util::OrganizationScope& scope, const models::ListOrdersRequest& request) = 0;
  // The changes below each run in one transaction under the order's row
  // lock, so a failure leaves the order as it was and concurrent changes of
  // one order queue. A voided order is never changed; no total falls below 0
  // or below what the order's completed payments took.
  //
  // Table number, status text, discount (the total follows it) and metadata
  // (merged, within constants::kMaxMetadataBytes). The discount of a fully
  // paid order stays as it is.
  virtual util::Result<models::OrderResponse> UpdateOrder(
      const util::OrganizationScope& scope, const util::Uuid& order_id,
      const models::UpdateOrderRequest& request) = 0;
  // The customer of a "pending" order; another organization's order answers
  // "order does not belong to the organization", its customer as unknown.
  virtual util::Result<models::SetOrderCustomerResponse> SetOrderCustomer(
      const util::OrganizationScope& scope, const util::Uuid& order_id,
      const models::SetOrderCustomerRequest& request) = 0;
  // Voids an order that is not fully paid, as a whole ("ALL") or by units of
  // its lines ("ITEM"), counting only the units not yet voided; voiding the
  // last units voids the order. user_id is the caller.
  virtual util::Status VoidOrder(const util::OrganizationScope& scope,
                                 const models::VoidOrderRequest& request,
                                 const util::Uuid& user_id) = 0;
  // Takes a payment of a checked request in one transaction under the
  // order's row lock: the order's state, the payment method and the balance
  // (total minus the completed payments, in cents) are checked there, so
  // concurrent payments of one order queue and never pay more than its total.
  // The payment that covers the balance completes the order and takes its
  // stock out with one "sale" movement per item.
  virtual util::Result<models::PaymentResponse> CreatePayment(
      const util::OrganizationScope& scope, const models::CreatePaymentRequest& request) = 0;
  // Refunds a fully paid order that was not refunded yet, by an amount (at
  // most its total) or by lines (each at most its units not yet refunded or
  // voided), as bookkeeping: payments and stock stay. One transaction under
  // the order's row lock, so a failing line leaves nothing written.
  virtual util::Status RefundOrder(const util::OrganizationScope& scope, const util::Uuid& order_id,
                                   const models::RefundOrderRequest& request,
                                   const util::Uuid& user_id) = 0;
  // Refunds amount (at most the payment's) from a completed payment, adds it
  // to the order's refund amount and puts stock back in proportion to the
  // order's total, never more of a line than its sale took out and no
  // refund put back yet. One transaction: the order row first, then the
  // stock rows in product order; the payment is checked under that lock.
  virtual util::Status RefundPayment(const util::OrganizationScope& scope,
                                     const util::Uuid& payment_id, util::Money amount,
                                     const std::string& reason, const util::Uuid& user_id) = 0;
};

class OrderProcessorImpl final : public OrderProcessor {
 public:
  OrderProcessorImpl(std::shared_ptr<db::Database> db,
                     std::shared_ptr<repository::OrderRepository> orders,
                     std::shared_ptr<repository::OrderItemRepository> items,
                     std::shared_ptr<repository::OutletRepository> outlets,
                     std::shared_ptr<repository::CustomerRepository> customers,
                     std::shared_ptr<repository::PaymentRepository> payments,
                     std::shared_ptr<repository::PaymentMethodRepository> payment_methods,
                     std::shared_ptr<repository::InventoryRepository> inventory,
                     std::shared_ptr<repository::InventoryMovementRepository> ledger)
      : db_(std::move(db)),
        orders_(std::move(orders)),
        items_(std::move(items)),
        outlets_(std::move(outlets)),
        customers_(std::move(customers)),
        payments_(std::move(payments)),
        payment_methods_(std::move(payment_methods)),
        inventory_(std::move(inventory)),
        ledger_(std::move(ledger)) {}

  util::Result<models::OrderResponse> CreateOrder(
      const util::OrganizationScope& scope, const models::CreateOrderRequest& request) override;
  util::Result<models::AddToOrderResponse> AddToOrder(
      const util::OrganizationScope& scope, const util::Uuid& order_id,
      const models::AddToOrderRequest& request) override;
  util::Result<models::OrderResponse> GetOrderByID(const util::OrganizationScope& scope,
                                                   const util::Uuid& order_id) override;
  util::Result<models::ListOrdersResponse> ListOrders(
      const util::OrganizationScope& scope, const models::ListOrdersRequest& request) override;
  util::Result<models::OrderResponse> UpdateOrder(
      const util::OrganizationScope& scope, const util::Uuid& order_id,
      const models::UpdateOrderRequest& request) override;
  util::Result<models::SetOrderCustomerResponse> SetOrderCustomer(
      const util::OrganizationScope& scope, const util::Uuid& order_id,
      const models::SetOrderCustomerRequest& request) override;
  util::Status VoidOrder(const util::OrganizationScope& scope,
                         const models::VoidOrderRequest& request,
                         const util::Uuid& user_id) override;
  util::Result<models::PaymentResponse> CreatePayment(
      const util::OrganizationScope& scope, const models::CreatePaymentRequest& request) override;
  util::Status RefundOrder(const util::OrganizationScope& scope, const util::Uuid& order_id,
                           const models::RefundOrderRequest& request,
                           const util::Uuid& user_id) override;
  util::Status RefundPayment(const util::OrganizationScope& scope, const util::Uuid& payment_id,
                             util::Money amount, const std::string& reason,
                             const util::Uuid& user_id) override;

 private:
  // The refund's lines, each with what it refunds, in one transaction.
  util::Status RefundItems(db::Executor& tx, repository::LockedOrder& order,
                           const models::RefundOrderRequest& request, const std::string& reason,
                           const util::Uuid& user_id);
  // Puts back the stock the order's payments (as they are after the refund
  // of amount from payment) no longer pay for, with its "refund" movements.
  util::Status PutStockBack(db::Executor& tx, const repository::LockedOrder& order,
                            const std::vector<entities::Payment>& payments,
                            const entities::Payment& payment, util::Money amount,
                            const std::string& reason, const util::Uuid& user_id);

  // The requested lines priced from the catalogue, in request order; the
  // first line whose product or variant is unknown stops it.
  util::Result<std::vector<entities::OrderItem>> PriceItems(
      db::Executor& executor, const util::OrganizationScope& scope,
      const std::vector<models::CreateOrderItemRequest>& requested);
  // The writes of a checked payment on tx, which holds the order's lock: the
  // payment with its shares, the order's statuses and, when it covers the
  // balance, the stock taken out with its movements. Answers the payment as
  // written.
  util::Result<entities::Payment> CreatePaymentWithInventoryMovement(
      db::Executor& tx, repository::LockedOrder& order, const models::CreatePaymentRequest& request,
      util::Money total_paid);

  // The sum of the locked order's completed payments.
  util::Result<util::Money> PaidOn(db::Executor& tx, const repository::LockedOrder& order);

  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::OrderRepository> orders_;
  std::shared_ptr<repository::OrderItemRepository> items_;
  std::shared_ptr<repository::OutletRepository> outlets_;
  std::shared_ptr<repository::CustomerRepository> customers_;
  std::shared_ptr<repository::PaymentRepository> payments_;
  std::shared_ptr<repository::PaymentMethodRepository> payment_methods_;
  std::shared_ptr<repository::InventoryRepository> inventory_;
  std::shared_ptr<repository::InventoryMovementRepository> ledger_;
};

}  // namespace processor
