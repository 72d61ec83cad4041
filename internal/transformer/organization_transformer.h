/*
 * Declares the conversions between organization contract and model structs. Requests, including
 * the combined sign-up with admin and first outlet, go inward; organizations, sign-up results and
 * pages go outward.
 */
#pragma once

#include "internal/contract/organization_contract.h"
#include "internal/models/organization_model.h"

namespace transformer {

models::CreateOrganizationRequest CreateOrganizationRequestToModel(
    const contract::CreateOrganizationRequest& request);
models::UpdateOrganizationRequest UpdateOrganizationRequestToModel(
    const contract::UpdateOrganizationRequest& request);
// search becomes an exact name filter.
models::ListOrganizationsRequest ListOrganizationsRequestToModel(
    const contract::ListOrganizationsRequest& request);

contract::OrganizationResponse OrganizationModelToContract(
    const models::OrganizationResponse& organization);
// Leaves the default outlet's business_type empty, unlike the plain outlet conversion.
contract::CreateOrganizationResponse CreateOrganizationResponseToContract(
    const models::CreateOrganizationResponse& created);
contract::ListOrganizationsResponse ListOrganizationsResponseToContract(
    const models::ListOrganizationsResponse& list);

}  // namespace transformer
