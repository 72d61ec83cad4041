/*
 * Translates payment methods between wire requests and answers and the models. Several results are
 * built as brace lists, whose values fill the target's members by position, so their order has to
 * follow the declarations of those structs. A page is built from the single-method conversion, so
 * a method looks the same alone and in a list.
 */
#include "internal/transformer/payment_method_transformer.h"

namespace transformer {

models::CreatePaymentMethodRequest CreatePaymentMethodRequestToModel(
    const contract::CreatePaymentMethodRequest& request) {
  models::CreatePaymentMethodRequest out;
  out.name = request.name;
  out.type = request.type;
  out.processor = request.processor;
  // Unwrapped only when sent; otherwise the model keeps the configuration it was constructed with.
  if (request.configuration.has_value()) out.configuration = *request.configuration;
  out.is_active = request.is_active;
  return out;
}

models::UpdatePaymentMethodRequest UpdatePaymentMethodRequestToModel(
    const contract::UpdatePaymentMethodRequest& request) {
  // Filled by position: exchanging two neighbours of the same type would still compile and
  // silently swap their values.
  return {request.name, request.type, request.processor, request.configuration, request.is_active};
}

models::ListPaymentMethodsRequest ListPaymentMethodsRequestToModel(
    const contract::ListPaymentMethodsRequest& request) {
  return {request.type, request.is_active, request.search, request.page, request.limit};
}

contract::PaymentMethodResponse PaymentMethodModelToContract(
    const models::PaymentMethodResponse& method) {
  return {method.id.ToString(),
          method.organization_id.ToString(),
          method.name,
          method.type,
          method.processor,
          method.configuration,
          method.is_active,
          util::FormatRfc3339(method.created_at),
          util::FormatRfc3339(method.updated_at)};
}

std::vector<contract::PaymentMethodResponse> PaymentMethodModelsToContracts(
    const std::vector<models::PaymentMethodResponse>& methods) {
  std::vector<contract::PaymentMethodResponse> out;
  out.reserve(methods.size());
  for (const models::PaymentMethodResponse& method : methods) {
    out.push_back(PaymentMethodModelToContract(method));
  }
  return out;
}

contract::ListPaymentMethodsResponse ListPaymentMethodsResponseToContract(
    const models::ListPaymentMethodsResponse& list) {
  // The paging numbers are the model's own; nothing is counted here, so the total can exceed the
  // number of items on this page.
  return {PaymentMethodModelsToContracts(list.items), list.total, list.page, list.limit,
          list.total_pages};
}

}  // namespace transformer
