/*
 * Declares the conversions between inventory contract and model structs, for stock rows as well as
 * stock movements. Requests go inward, answers outward, and the results are new values that do not
 * refer back to the input containers.
 */
#pragma once

#include <vector>

#include "internal/contract/inventory_contract.h"
#include "internal/models/inventory_model.h"

namespace transformer {

models::CreateInventoryRequest CreateInventoryRequestToModel(
    const contract::CreateInventoryRequest& request);
models::UpdateInventoryRequest UpdateInventoryRequestToModel(
    const contract::UpdateInventoryRequest& request);
// Carries a delta and its reason, where the update request above carries a quantity and a reorder
// level.
models::InventoryAdjustmentRequest AdjustInventoryRequestToModel(
    const contract::AdjustInventoryRequest& request);
models::ListInventoryRequest ListInventoryRequestToModel(
    const contract::ListInventoryRequest& request);
models::ListInventoryMovementsRequest ListInventoryMovementsRequestToModel(
    const contract::ListInventoryMovementsRequest& request);

contract::InventoryResponse InventoryModelResponseToResponse(const models::InventoryResponse& row);
// Gives one response per row, in the same order; the list conversion below builds on it.
std::vector<contract::InventoryResponse> InventoryModelsToResponses(
    const std::vector<models::InventoryResponse>& rows);
contract::ListInventoryResponse ListInventoryResponseToResponse(
    const models::ListInventoryResponse& list);
contract::ListInventoryMovementsResponse ListInventoryMovementsResponseToResponse(
    const models::ListInventoryMovementsResponse& list);

}  // namespace transformer
