/*
 * Implements the order changes that follow creation: editing, setting the customer and voiding.
 * Each converts its request, calls the processor, and either wraps the error with the name of the
 * step or builds the answer.
 */
#include <utility>

#include "internal/service/order_service.h"
#include "internal/transformer/order_transformer.h"

namespace service {

util::Result<contract::OrderResponse> OrderServiceImpl::UpdateOrder(
    const util::OrganizationScope& scope, const util::Uuid& order_id,
    const contract::UpdateOrderRequest& request) {
  util::Result<models::OrderResponse> order =
      processor_->UpdateOrder(scope, order_id, transformer::UpdateOrderRequestToModel(request));
  if (!order.ok()) return order.error().Wrap("failed to update order");
  return transformer::OrderModelToContract(std::move(*order));
}

util::Result<contract::SetOrderCustomerResponse> OrderServiceImpl::SetOrderCustomer(
    const util::OrganizationScope& scope, const util::Uuid& order_id,
    const contract::SetOrderCustomerRequest& request) {
  util::Result<models::SetOrderCustomerResponse> set = processor_->SetOrderCustomer(
      scope, order_id, transformer::SetOrderCustomerRequestToModel(request));
  if (!set.ok()) return set.error().Wrap("failed to set customer for order");
  return transformer::SetOrderCustomerModelToContract(std::move(*set));
}

// The order is not a separate argument as in UpdateOrder; what is to be voided comes from the
// request.
util::Result<contract::VoidOrderResponse> OrderServiceImpl::VoidOrder(
    const util::OrganizationScope& scope, const contract::VoidOrderRequest& request,
    const util::Uuid& user_id) {
  // The Status is scoped to the if statement, since success brings no data that later lines would
  // need.
  if (util::Status voided =
          processor_->VoidOrder(scope, transformer::VoidOrderRequestToModel(request), user_id);
      !voided.ok()) {
    return voided.error().Wrap("failed to void order");
  }
  // The processor returns no record here, so the answer is a fixed message.
  return contract::VoidOrderResponse{"Order voided successfully"};
}

}  // namespace service
