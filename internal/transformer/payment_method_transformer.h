/*
 * Declares the conversions of payment methods: requests go from contract to model, results from
 * model to contract. They are free functions that read their input by const reference and return a
 * new object, so the source stays unchanged.
 */
#pragma once

#include <vector>

#include "internal/contract/payment_method_contract.h"
#include "internal/models/payment_method_model.h"

namespace transformer {

// The body's organization_id is left out: the method is created in the caller's.
models::CreatePaymentMethodRequest CreatePaymentMethodRequestToModel(
    const contract::CreatePaymentMethodRequest& request);
models::UpdatePaymentMethodRequest UpdatePaymentMethodRequestToModel(
    const contract::UpdatePaymentMethodRequest& request);
models::ListPaymentMethodsRequest ListPaymentMethodsRequestToModel(
    const contract::ListPaymentMethodsRequest& request);
contract::PaymentMethodResponse PaymentMethodModelToContract(
    const models::PaymentMethodResponse& method);
// Keeps the order of methods; an empty vector gives an empty one.
std::vector<contract::PaymentMethodResponse> PaymentMethodModelsToContracts(
    const std::vector<models::PaymentMethodResponse>& methods);
contract::ListPaymentMethodsResponse ListPaymentMethodsResponseToContract(
    const models::ListPaymentMethodsResponse& list);

}  // namespace transformer
