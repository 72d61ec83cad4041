#pragma once

#include "internal/entities/payment_method.h"
#include "internal/models/payment_method_model.h"

namespace mappers {

// The row of a new method: active unless the request says otherwise.
entities::PaymentMethod CreatePaymentMethodRequestToEntity(
    const models::CreatePaymentMethodRequest& request);
models::PaymentMethodResponse PaymentMethodEntityToResponse(const entities::PaymentMethod& method);
// Applies the given fields; a given configuration replaces the stored one.
void UpdatePaymentMethodEntityFromRequest(entities::PaymentMethod& method,
                                          const models::UpdatePaymentMethodRequest& request);

}  // namespace mappers
