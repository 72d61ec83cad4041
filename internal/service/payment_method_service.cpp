/*
 * Runs the payment-method operations against the processor and wraps each outcome in a response
 * envelope. Operations that yield one method share MethodAnswer, which picks between the
 * serialised record and an error; the delete and the two lists check their results themselves,
 * since their success bodies have other shapes. Each operation supplies its error code, and both
 * lists use the same one.
 */
#include "internal/service/payment_method_service.h"

#include "internal/transformer/payment_method_transformer.h"

namespace service {
namespace {

constexpr const char* kEntity = "payment_method";
// These codes go out in the error body, so changing a string changes what clients receive.
constexpr const char* kCreateError = "PAYMENT_METHOD_CREATE_ERROR";
constexpr const char* kNotFound = "PAYMENT_METHOD_NOT_FOUND";
constexpr const char* kListError = "PAYMENT_METHOD_LIST_ERROR";
constexpr const char* kUpdateError = "PAYMENT_METHOD_UPDATE_ERROR";
constexpr const char* kDeleteError = "PAYMENT_METHOD_DELETE_ERROR";

// The code comes from the calling operation, not from the error, of which only the message is
// kept. A failed update with message "x" thus answers code PAYMENT_METHOD_UPDATE_ERROR, entity
// payment_method and message "x".
contract::Response Failure(const char* code, const util::Error& error) {
  return contract::BuildErrorResponse({contract::NewResponseError(code, kEntity, error.message)});
}

// failure_code is used only when the result holds an error; that check has to come before the
// dereference.
contract::Response MethodAnswer(const char* failure_code,
                                const util::Result<models::PaymentMethodResponse>& method) {
  if (!method.ok()) return Failure(failure_code, method.error());
  return contract::Response::Success(transformer::PaymentMethodModelToContract(*method).ToJson());
}

}  // namespace

contract::Response PaymentMethodServiceImpl::CreatePaymentMethod(
    const util::Uuid& organization_id, const contract::CreatePaymentMethodRequest& request) {
  return MethodAnswer(
      kCreateError, processor_->CreatePaymentMethod(
                        transformer::CreatePaymentMethodRequestToModel(organization_id, request)));
}

contract::Response PaymentMethodServiceImpl::DeletePaymentMethod(const util::Uuid& organization_id,
                                                                 const util::Uuid& id) {
  if (util::Status deleted = processor_->DeletePaymentMethod(organization_id, id); !deleted.ok()) {
    return Failure(kDeleteError, deleted.error());
  }
  // A status has no value to convert, so success answers a fixed message.
  return contract::Response::Success(
      contract::Json{{"message", "Payment method deleted successfully"}});
}

contract::Response PaymentMethodServiceImpl::GetActivePaymentMethodsByOrganization(
    const util::Uuid& organization_id) {
  util::Result<std::vector<models::PaymentMethodResponse>> active =
      processor_->GetActivePaymentMethodsByOrganization(organization_id);
  if (!active.ok()) return Failure(kListError, active.error());
  // Starts as an array so that having no active methods still answers an empty list.
  contract::Json items = contract::Json::array();
  for (const contract::PaymentMethodResponse& method :
       transformer::PaymentMethodModelsToContracts(*active)) {
    items.push_back(method.ToJson());
  }
  return contract::Response::Success(std::move(items));
}

contract::Response PaymentMethodServiceImpl::GetPaymentMethodByID(const util::Uuid& organization_id,
                                                                  const util::Uuid& id) {
  // Every failure of the lookup carries this code, whatever its cause; only the message can tell
  // causes apart.
  return MethodAnswer(kNotFound, processor_->GetPaymentMethodByID(organization_id, id));
}

contract::Response PaymentMethodServiceImpl::ListPaymentMethods(
    const contract::ListPaymentMethodsRequest& request) {
  util::Result<models::ListPaymentMethodsResponse> list =
      processor_->ListPaymentMethods(transformer::ListPaymentMethodsRequestToModel(request));
  if (!list.ok()) return Failure(kListError, list.error());
  return contract::Response::Success(
      transformer::ListPaymentMethodsResponseToContract(*list).ToJson());
}

contract::Response PaymentMethodServiceImpl::UpdatePaymentMethod(
    const util::Uuid& organization_id, const util::Uuid& id,
    const contract::UpdatePaymentMethodRequest& request) {
  return MethodAnswer(kUpdateError, processor_->UpdatePaymentMethod(
                                        organization_id, id,
                                        transformer::UpdatePaymentMethodRequestToModel(request)));
}

}  // namespace service
