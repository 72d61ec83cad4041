#include "internal/service/inventory_service.h"

#include "internal/constants/error_codes.h"
#include "internal/transformer/inventory_transformer.h"

namespace service {
namespace {

constexpr const char* kEntity = "inventory_service";

contract::Response Failure(const util::Error& error) {
  return contract::BuildServiceErrorResponse(kEntity, error.message);
}

contract::Response RowAnswer(const util::Result<models::InventoryResponse>& row) {
  // A refusal by rule is the client's mistake, answered as an invalid request.
  if (!row.ok() && row.error().IsRefused()) {
    return contract::BuildRequestErrorResponse(std::string(constants::kCodeInvalidInput),
                                               row.error().message);
  }
  if (!row.ok()) return Failure(row.error());
  return contract::Response::Success(transformer::InventoryModelResponseToResponse(*row).ToJson());
}

contract::Response RowsAnswer(const util::Result<std::vector<models::InventoryResponse>>& rows) {
  if (!rows.ok()) return Failure(rows.error());
  contract::Json items = contract::Json::array();
  for (const contract::InventoryResponse& row : transformer::InventoryModelsToResponses(*rows)) {
    items.push_back(row.ToJson());
  }
  return contract::Response::Success(std::move(items));
}

}  // namespace

contract::Response InventoryServiceImpl::AdjustInventory(
    const models::StockEditor& editor, const contract::AdjustInventoryRequest& request) {
  return RowAnswer(
      processor_->AdjustInventory(editor, request.product_id, request.outlet_id,
                                  transformer::AdjustInventoryRequestToModel(request)));
}

contract::Response InventoryServiceImpl::CreateInventory(
    const models::StockEditor& editor, const contract::CreateInventoryRequest& request) {
  return RowAnswer(
      processor_->CreateInventory(editor, transformer::CreateInventoryRequestToModel(request)));
}

contract::Response InventoryServiceImpl::DeleteInventory(const models::StockEditor& editor,
                                                         const util::Uuid& id) {
  if (util::Status deleted = processor_->DeleteInventory(editor, id); !deleted.ok()) {
    return Failure(deleted.error());
  }
  return contract::Response::Success(contract::Json{{"message", "Inventory deleted successfully"}});
}

contract::Response InventoryServiceImpl::GetInventoryByID(const util::Uuid& organization_id,
                                                          const util::Uuid& id) {
  return RowAnswer(processor_->GetInventoryByID(organization_id, id));
}

contract::Response InventoryServiceImpl::GetLowStockItems(const util::Uuid& organization_id,
                                                          const util::Uuid& outlet_id) {
  return RowsAnswer(processor_->GetLowStockItems(organization_id, outlet_id));
}

contract::Response InventoryServiceImpl::GetZeroStockItems(const util::Uuid& organization_id,
                                                           const util::Uuid& outlet_id) {
  return RowsAnswer(processor_->GetZeroStockItems(organization_id, outlet_id));
}

contract::Response InventoryServiceImpl::ListInventory(
    const contract::ListInventoryRequest& request) {
  util::Result<models::ListInventoryResponse> list =
      processor_->ListInventory(transformer::ListInventoryRequestToModel(request));
  if (!list.ok()) return Failure(list.error());
  return contract::Response::Success(transformer::ListInventoryResponseToResponse(*list).ToJson());
}

contract::Response InventoryServiceImpl::UpdateInventory(
    const models::StockEditor& editor, const util::Uuid& id,
    const contract::UpdateInventoryRequest& request) {
  return RowAnswer(
      processor_->UpdateInventory(editor, id, transformer::UpdateInventoryRequestToModel(request)));
}

contract::Response InventoryServiceImpl::ListInventoryMovements(
    const contract::ListInventoryMovementsRequest& request) {
  util::Result<models::ListInventoryMovementsResponse> list = processor_->ListInventoryMovements(
      transformer::ListInventoryMovementsRequestToModel(request));
  if (!list.ok()) return Failure(list.error());
  return contract::Response::Success(
      transformer::ListInventoryMovementsResponseToResponse(*list).ToJson());
}

}  // namespace service
