/*
 * Sends a payment request through the processor and returns the created payment as a contract
 * record, or the error prefixed with "failed to create payment".
 */
#include "internal/service/order_service.h"
#include "internal/transformer/order_transformer.h"

namespace service {

util::Result<contract::PaymentResponse> OrderServiceImpl::CreatePayment(
    const util::OrganizationScope& scope, const contract::CreatePaymentRequest& request) {
  util::Result<models::PaymentResponse> payment =
      processor_->CreatePayment(scope, transformer::CreatePaymentRequestToModel(request));
  if (!payment.ok()) return payment.error().Wrap("failed to create payment");
  return transformer::PaymentModelToContract(*payment);
}

}  // namespace service
