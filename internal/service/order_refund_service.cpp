/*
 * Refunds a whole order request or a single payment through the processor, and names the failed
 * step in the error.
 */
#include "internal/service/order_service.h"
#include "internal/transformer/order_refund_transformer.h"

namespace service {

util::Status OrderServiceImpl::RefundOrder(const util::OrganizationScope& scope,
                                           const util::Uuid& order_id,
                                           const contract::RefundOrderRequest& request,
                                           const util::Uuid& user_id) {
  util::Status refunded = processor_->RefundOrder(
      scope, order_id, transformer::RefundOrderRequestToModel(request), user_id);
  if (!refunded.ok()) return refunded.error().Wrap("failed to refund order");
  // Reached only after the error test, so success is reported with a fresh Ok.
  return util::Ok();
}

util::Status OrderServiceImpl::RefundPayment(const util::OrganizationScope& scope,
                                             const util::Uuid& payment_id,
                                             const contract::RefundPaymentRequest& request,
                                             const util::Uuid& user_id) {
  // There is no request model here; the fields are passed one by one. The amount arrives as a
  // double and becomes Money before the processor sees it. value_or supplies a text when the
  // reason is absent, so the processor receives a string either way.
  util::Status refunded =
      processor_->RefundPayment(scope, payment_id, util::Money::FromDouble(request.refund_amount),
                                request.reason.value_or(""), user_id);
  if (!refunded.ok()) return refunded.error().Wrap("failed to refund payment");
  return util::Ok();
}

}  // namespace service
