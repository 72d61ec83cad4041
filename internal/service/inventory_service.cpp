/*
 * Converts inventory requests to models, hands them to the processor with the scope, and converts
 * the rows that return. Operations that change stock also pass on the editor, while the reading
 * ones do not take one. RowRecord and RowRecords hold the error test and conversion for single
 * rows and plain lists; the two listings with their own response types repeat those steps in
 * place. The processor's errors are returned without added text.
 */
#include "internal/service/inventory_service.h"

#include "internal/transformer/inventory_transformer.h"

namespace service {
namespace {

// Reads the Result by const reference and builds a separate response, so it can be given a
// processor call's temporary directly. A failed row returns before the dereference.
util::Result<contract::InventoryResponse> RowRecord(
    const util::Result<models::InventoryResponse>& row) {
  if (!row.ok()) return row.error();
  return transformer::InventoryModelResponseToResponse(*row);
}

// The whole list succeeds or fails together: there is one error for the Result, not one for a
// single row. An empty list is a success.
util::Result<std::vector<contract::InventoryResponse>> RowRecords(
    const util::Result<std::vector<models::InventoryResponse>>& rows) {
  if (!rows.ok()) return rows.error();
  return transformer::InventoryModelsToResponses(*rows);
}

}  // namespace

util::Result<contract::InventoryResponse> InventoryServiceImpl::AdjustInventory(
    const util::OrganizationScope& scope, const models::StockEditor& editor,
    const contract::AdjustInventoryRequest& request) {
  // The stock row is named by product and outlet, not by a row id. Both ids are therefore read
  // from the request and passed on their own, beside the model made from the same request.
  return RowRecord(
      processor_->AdjustInventory(scope, editor, request.product_id, request.outlet_id,
                                  transformer::AdjustInventoryRequestToModel(request)));
}

util::Result<contract::InventoryResponse> InventoryServiceImpl::CreateInventory(
    const util::OrganizationScope& scope, const models::StockEditor& editor,
    const contract::CreateInventoryRequest& request) {
  return RowRecord(processor_->CreateInventory(
      scope, editor, transformer::CreateInventoryRequestToModel(request)));
}

util::Status InventoryServiceImpl::DeleteInventory(const util::OrganizationScope& scope,
                                                   const models::StockEditor& editor,
                                                   const util::Uuid& id) {
  // Needs no helper, since a Status has no row to convert.
  return processor_->DeleteInventory(scope, editor, id);
}

util::Result<contract::InventoryResponse> InventoryServiceImpl::GetInventoryByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  return RowRecord(processor_->GetInventoryByID(scope, id));
}

util::Result<std::vector<contract::InventoryResponse>> InventoryServiceImpl::GetLowStockItems(
    const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  return RowRecords(processor_->GetLowStockItems(scope, outlet_id));
}

util::Result<std::vector<contract::InventoryResponse>> InventoryServiceImpl::GetZeroStockItems(
    const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  return RowRecords(processor_->GetZeroStockItems(scope, outlet_id));
}

util::Result<contract::ListInventoryResponse> InventoryServiceImpl::ListInventory(
    const util::OrganizationScope& scope, const contract::ListInventoryRequest& request) {
  // Kept in a local variable so the Result can be tested and then read by the transformer.
  util::Result<models::ListInventoryResponse> list =
      processor_->ListInventory(scope, transformer::ListInventoryRequestToModel(request));
  if (!list.ok()) return list.error();
  return transformer::ListInventoryResponseToResponse(*list);
}

util::Result<contract::InventoryResponse> InventoryServiceImpl::UpdateInventory(
    const util::OrganizationScope& scope, const models::StockEditor& editor, const util::Uuid& id,
    const contract::UpdateInventoryRequest& request) {
  // Unlike an adjustment, an update names its row by the id argument, which travels apart from the
  // converted request.
  return RowRecord(processor_->UpdateInventory(
      scope, editor, id, transformer::UpdateInventoryRequestToModel(request)));
}

util::Result<contract::ListInventoryMovementsResponse> InventoryServiceImpl::ListInventoryMovements(
    const util::OrganizationScope& scope, const contract::ListInventoryMovementsRequest& request) {
  // Movements have their own request and response models, so this listing shares no conversion
  // with ListInventory.
  util::Result<models::ListInventoryMovementsResponse> list = processor_->ListInventoryMovements(
      scope, transformer::ListInventoryMovementsRequestToModel(request));
  if (!list.ok()) return list.error();
  return transformer::ListInventoryMovementsResponseToResponse(*list);
}

}  // namespace service
