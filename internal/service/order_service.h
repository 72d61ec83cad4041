/*
 * Declares the order operations, from creation through payment to refunds, and the implementation
 * that runs them on one shared order processor. The method bodies are divided by topic: creation
 * and reading, later changes, payment, and refunds live in separate source files. They are joined
 * by the processor pointer, which is the only member, so an order's state is carried between calls
 * by the processor's side and not by this class.
 */
#pragma once

#include <memory>

#include "internal/contract/order_contract.h"
#include "internal/contract/order_refund_contract.h"
#include "internal/models/order_model.h"
#include "internal/processor/order_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// Converts checked requests for the processor and its answers for the wire;
// errors carry the texts the handler sends as they are ("failed to create
// order: ..."). Every operation stays in the caller's organization.
class OrderService {
 public:
  // Makes it valid to delete an implementation held as an OrderService.
  virtual ~OrderService() = default;

  virtual util::Result<contract::OrderResponse> CreateOrder(
      const util::OrganizationScope& scope, const contract::CreateOrderRequest& request) = 0;
  // Has its own response type, so callers cannot treat the answer as the plain OrderResponse that
  // UpdateOrder gives.
  virtual util::Result<contract::AddToOrderResponse> AddToOrder(
      const util::OrganizationScope& scope, const util::Uuid& order_id,
      const contract::AddToOrderRequest& request) = 0;
  // A failed lookup comes back as an error with the prefix "failed to get order", not as an empty
  // record.
  virtual util::Result<contract::OrderResponse> GetOrderByID(const util::OrganizationScope& scope,
                                                             const util::Uuid& order_id) = 0;
  // Takes the model request, unlike the other operations with a request, so the caller must have
  // built the model beforehand.
  virtual util::Result<contract::ListOrdersResponse> ListOrders(
      const util::OrganizationScope& scope, const models::ListOrdersRequest& request) = 0;
  virtual util::Result<contract::OrderResponse> UpdateOrder(
      const util::OrganizationScope& scope, const util::Uuid& order_id,
      const contract::UpdateOrderRequest& request) = 0;
  // Answers with a type of its own, not the full order.
  virtual util::Result<contract::SetOrderCustomerResponse> SetOrderCustomer(
      const util::OrganizationScope& scope, const util::Uuid& order_id,
      const contract::SetOrderCustomerRequest& request) = 0;
  // user_id is the caller, who voids.
  virtual util::Result<contract::VoidOrderResponse> VoidOrder(
      const util::OrganizationScope& scope, const contract::VoidOrderRequest& request,
      const util::Uuid& user_id) = 0;
  // The request has passed the validator.
  virtual util::Result<contract::PaymentResponse> CreatePayment(
      const util::OrganizationScope& scope, const contract::CreatePaymentRequest& request) = 0;
  // user_id is the caller, who refunds.
  virtual util::Status RefundOrder(const util::OrganizationScope& scope, const util::Uuid& order_id,
                                   const contract::RefundOrderRequest& request,
                                   const util::Uuid& user_id) = 0;
  // Identified by the payment, not the order, so a caller that holds only an order id uses
  // RefundOrder. As there, user_id is the caller. The request's amount is a double that
  // OrderServiceImpl converts to Money, and its reason may be absent.
  virtual util::Status RefundPayment(const util::OrganizationScope& scope,
                                     const util::Uuid& payment_id,
                                     const contract::RefundPaymentRequest& request,
                                     const util::Uuid& user_id) = 0;
};

// Keeps to conversion and error texts. Since the handler sends those texts as they are, changing a
// prefix in a method changes what clients read.
class OrderServiceImpl final : public OrderService {
 public:
  // Stores the pointer without testing it; a null processor would show up at the first operation,
  // not here.
  explicit OrderServiceImpl(std::shared_ptr<processor::OrderProcessor> processor)
      : processor_(std::move(processor)) {}

  // The override marks tie these signatures to OrderService, so a parameter changed in one class
  // must be changed in the other before the code compiles.
  util::Result<contract::OrderResponse> CreateOrder(
      const util::OrganizationScope& scope, const contract::CreateOrderRequest& request) override;
  util::Result<contract::AddToOrderResponse> AddToOrder(
      const util::OrganizationScope& scope, const util::Uuid& order_id,
      const contract::AddToOrderRequest& request) override;
  util::Result<contract::OrderResponse> GetOrderByID(const util::OrganizationScope& scope,
                                                     const util::Uuid& order_id) override;
  util::Result<contract::ListOrdersResponse> ListOrders(
      const util::OrganizationScope& scope, const models::ListOrdersRequest& request) override;
  util::Result<contract::OrderResponse> UpdateOrder(
      const util::OrganizationScope& scope, const util::Uuid& order_id,
      const contract::UpdateOrderRequest& request) override;
  util::Result<contract::SetOrderCustomerResponse> SetOrderCustomer(
      const util::OrganizationScope& scope, const util::Uuid& order_id,
      const contract::SetOrderCustomerRequest& request) override;
  util::Result<contract::VoidOrderResponse> VoidOrder(const util::OrganizationScope& scope,
                                                      const contract::VoidOrderRequest& request,
                                                      const util::Uuid& user_id) override;
  util::Result<contract::PaymentResponse> CreatePayment(
      const util::OrganizationScope& scope, const contract::CreatePaymentRequest& request) override;
  util::Status RefundOrder(const util::OrganizationScope& scope, const util::Uuid& order_id,
                           const contract::RefundOrderRequest& request,
                           const util::Uuid& user_id) override;
  util::Status RefundPayment(const util::OrganizationScope& scope, const util::Uuid& payment_id,
                             const contract::RefundPaymentRequest& request,
                             const util::Uuid& user_id) override;

 private:
  // Used by the methods in all the order source files. Sharing it keeps the processor alive until
  // the last holder lets go.
  std::shared_ptr<processor::OrderProcessor> processor_;
};

}  // namespace service
