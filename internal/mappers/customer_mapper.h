#pragma once

#include "internal/entities/customer.h"
#include "internal/models/customer_model.h"

namespace mappers {

// A new customer: active, not its default, metadata {}. Its organization is
// the scope's, written by the repository's insert.
entities::Customer CreateCustomerRequestToEntity(const models::CreateCustomerRequest& request);
// Sets each field the request gives; the others keep their values.
void ApplyCustomerUpdate(entities::Customer& customer,
                         const models::UpdateCustomerRequest& request);
models::CustomerResponse CustomerEntityToResponse(const entities::Customer& customer);

}  // namespace mappers
