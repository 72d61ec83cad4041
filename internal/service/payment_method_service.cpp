/*
 * Creates, reads, lists, changes and deletes payment methods by translating each request to a
 * model, calling the processor with the caller's scope and translating the answer back. Operations
 * that answer one payment method go through a shared helper. The two list operations check for an
 * error themselves, since their results have other types, and deletion returns a bare status.
 */
#include "internal/service/payment_method_service.h"

#include "internal/transformer/payment_method_transformer.h"

namespace service {
namespace {

// Converts only a successful result; on failure the error is moved across from the model result
// type to the wire result type with no record attached.
util::Result<contract::PaymentMethodResponse> MethodAnswer(
    const util::Result<models::PaymentMethodResponse>& method) {
  if (!method.ok()) return method.error();
  return transformer::PaymentMethodModelToContract(*method);
}

}  // namespace

util::Result<contract::PaymentMethodResponse> PaymentMethodServiceImpl::CreatePaymentMethod(
    const util::OrganizationScope& scope, const contract::CreatePaymentMethodRequest& request) {
  return MethodAnswer(processor_->CreatePaymentMethod(
      scope, transformer::CreatePaymentMethodRequestToModel(request)));
}

util::Status PaymentMethodServiceImpl::DeletePaymentMethod(const util::OrganizationScope& scope,
                                                           const util::Uuid& id) {
  return processor_->DeletePaymentMethod(scope, id);
}

// Takes no request, so there is no page, limit or filter to convert, and the answer is a plain
// vector instead of the list record that ListPaymentMethods gives.
util::Result<std::vector<contract::PaymentMethodResponse>>
PaymentMethodServiceImpl::GetActivePaymentMethodsByOrganization(
    const util::OrganizationScope& scope) {
  util::Result<std::vector<models::PaymentMethodResponse>> active =
      processor_->GetActivePaymentMethodsByOrganization(scope);
  if (!active.ok()) return active.error();
  return transformer::PaymentMethodModelsToContracts(*active);
}

util::Result<contract::PaymentMethodResponse> PaymentMethodServiceImpl::GetPaymentMethodByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  return MethodAnswer(processor_->GetPaymentMethodByID(scope, id));
}

util::Result<contract::ListPaymentMethodsResponse> PaymentMethodServiceImpl::ListPaymentMethods(
    const util::OrganizationScope& scope, const contract::ListPaymentMethodsRequest& request) {
  util::Result<models::ListPaymentMethodsResponse> list =
      processor_->ListPaymentMethods(scope, transformer::ListPaymentMethodsRequestToModel(request));
  // An early return here keeps the dereference below from touching a result that holds an error.
  if (!list.ok()) return list.error();
  return transformer::ListPaymentMethodsResponseToContract(*list);
}

util::Result<contract::PaymentMethodResponse> PaymentMethodServiceImpl::UpdatePaymentMethod(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const contract::UpdatePaymentMethodRequest& request) {
  return MethodAnswer(processor_->UpdatePaymentMethod(
      scope, id, transformer::UpdatePaymentMethodRequestToModel(request)));
}

}  // namespace service
