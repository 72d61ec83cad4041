#pragma once

#include "internal/entities/customer.h"
#include "internal/models/customer_model.h"

namespace mappers {

// A new customer of the organization: active, not its default, metadata {}.
entities::Customer CreateCustomerRequestToEntity(const util::Uuid& organization_id,
                                                 const models::CreateCustomerRequest& request);
// Sets each field the request gives; the others keep their values.
void ApplyCustomerUpdate(entities::Customer& customer,
                         const models::UpdateCustomerRequest& request);
models::CustomerResponse CustomerEntityToResponse(const entities::Customer& customer);

}  // namespace mappers
