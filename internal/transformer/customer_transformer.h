/*
 * Declares the conversions between customer contract and model structs, requests inward and
 * answers outward. They take const references and return new values, leaving their input
 * untouched.
 */
#pragma once

#include "internal/contract/customer_contract.h"
#include "internal/models/customer_model.h"

namespace transformer {

models::CreateCustomerRequest CreateCustomerRequestToModel(
    const contract::CreateCustomerRequest& request);
models::UpdateCustomerRequest UpdateCustomerRequestToModel(
    const contract::UpdateCustomerRequest& request);
models::ListCustomersQuery ListCustomersRequestToModel(
    const contract::ListCustomersRequest& request);

contract::CustomerResponse CustomerModelToResponse(const models::CustomerResponse& customer);
// Keeps the order of the rows; an empty page gives empty data.
contract::PaginatedCustomerResponse PaginatedCustomersToResponse(
    const models::PaginatedCustomers& list);

}  // namespace transformer
