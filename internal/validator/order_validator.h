#pragma once

#include "internal/contract/order_contract.h"
#include "internal/contract/order_refund_contract.h"
#include "internal/models/order_model.h"
#include "internal/util/organization_scope.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the order endpoints. The checks of their own run
// first, the first failure winning ("validation error: ...", code
// "internal_error"); then the field rules, each broken one reported at once in
// the checker's lines (code "validation_failed"): the texts against their
// columns, at most constants::kMaxLinesPerOrder lines, and the JSON objects
// within constants::kMaxMetadataBytes.
class OrderValidator {
 public:
  virtual ~OrderValidator() = default;

  // The request's user_id is the caller's, set by the handler.
  virtual Check ValidateCreateOrderRequest(const util::OrganizationScope& scope,
                                           const contract::CreateOrderRequest& request) const = 0;
  virtual Check ValidateAddToOrderRequest(const util::Uuid& order_id,
                                          const contract::AddToOrderRequest& request) const = 0;
  // The path id of an order read: "invalid order ID" for the all-zero id.
  virtual Check ValidateOrderID(const util::Uuid& order_id) const = 0;
  // Paging by the field rules, then the texts the database compares.
  virtual Check ValidateListOrdersRequest(const models::ListOrdersRequest& request) const = 0;
  // The discount (at least 0, within its column), the texts against their
  // columns and the metadata's size.
  virtual Check ValidateUpdateOrderRequest(const util::Uuid& order_id,
                                           const contract::UpdateOrderRequest& request) const = 0;
  virtual Check ValidateSetOrderCustomerRequest(
      const util::Uuid& order_id, const contract::SetOrderCustomerRequest& request) const = 0;
  // Field rules only: the order, a reason within its column, the type "ALL"
  // or "ITEM", and for "ITEM" the list (sent, even empty; at most
  // constants::kMaxLinesPerOrder), each line with its item and a quantity of
  // at least 1.
  virtual Check ValidateVoidOrderRequest(const contract::VoidOrderRequest& request) const = 0;
  // The field rules first (amounts within their columns), then the checks of
  // their own in cents: a positive amount, positive shares adding up to it.
  virtual Check ValidateCreatePaymentRequest(
      const contract::CreatePaymentRequest& request) const = 0;
  // The field rules (code "validation_failed": reasons within their
  // columns, amounts at least 0 and within theirs, at most
  // constants::kMaxLinesPerOrder lines), then an amount or lines but not
  // both, an amount above 0 (code "internal_error").
  virtual Check ValidateRefundOrderRequest(const util::Uuid& order_id, const util::Uuid& user_id,
                                           const contract::RefundOrderRequest& request) const = 0;
  // The field rules, then an amount above 0 in cents.
  virtual Check ValidateRefundPaymentRequest(
      const util::Uuid& payment_id, const contract::RefundPaymentRequest& request) const = 0;
};

class OrderValidatorImpl final : public OrderValidator {
 public:
  Check ValidateCreateOrderRequest(const util::OrganizationScope& scope,
                                   const contract::CreateOrderRequest& request) const override;
  Check ValidateAddToOrderRequest(const util::Uuid& order_id,
                                  const contract::AddToOrderRequest& request) const override;
  Check ValidateOrderID(const util::Uuid& order_id) const override;
  Check ValidateListOrdersRequest(const models::ListOrdersRequest& request) const override;
  Check ValidateUpdateOrderRequest(const util::Uuid& order_id,
                                   const contract::UpdateOrderRequest& request) const override;
  Check ValidateSetOrderCustomerRequest(
      const util::Uuid& order_id, const contract::SetOrderCustomerRequest& request) const override;
  Check ValidateVoidOrderRequest(const contract::VoidOrderRequest& request) const override;
  Check ValidateCreatePaymentRequest(const contract::CreatePaymentRequest& request) const override;
  Check ValidateRefundOrderRequest(const util::Uuid& order_id, const util::Uuid& user_id,
                                   const contract::RefundOrderRequest& request) const override;
  Check ValidateRefundPaymentRequest(const util::Uuid& payment_id,
                                     const contract::RefundPaymentRequest& request) const override;
};

}  // namespace validator
