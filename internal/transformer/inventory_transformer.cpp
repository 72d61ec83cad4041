#include "internal/transformer/inventory_transformer.h"

namespace transformer {
namespace {

std::optional<double> MovementQuantity(const std::optional<util::Quantity>& quantity) {
  if (!quantity.has_value()) return std::nullopt;
  return quantity->ToDouble();
}

contract::InventoryMovementResponse MovementToResponse(
    const entities::InventoryMovement& movement) {
  contract::InventoryMovementResponse out;
  out.id = movement.id.ToString();
  out.organization_id = movement.organization_id.ToString();
  out.outlet_id = movement.outlet_id.ToString();
  out.item_id = movement.item_id.ToString();
  out.item_type = movement.item_type;
  out.movement_type = movement.movement_type;
  out.quantity = movement.quantity.ToDouble();
  out.previous_quantity = MovementQuantity(movement.previous_quantity);
  out.new_quantity = MovementQuantity(movement.new_quantity);
  out.unit_cost = movement.unit_cost.ToDouble();
  out.total_cost = movement.total_cost.ToDouble();
  out.reference_type = movement.reference_type;
  out.reference_id = util::ToOptionalString(movement.reference_id);
  out.order_id = util::ToOptionalString(movement.order_id);
  out.payment_id = util::ToOptionalString(movement.payment_id);
  out.user_id = movement.user_id.ToString();
  out.reason = movement.reason;
  out.notes = movement.notes;
  out.metadata = movement.metadata;
  out.created_at = util::FormatRfc3339(movement.created_at);
  if (movement.product.has_value()) out.product_name = movement.product->name;
  if (movement.order.has_value()) {
    const entities::Order& order = *movement.order;
    out.order =
        contract::MovementOrderResponse{order.id.ToString(), order.order_number, order.status,
                                        order.payment_status, order.total_amount.ToDouble()};
  }
  if (movement.payment.has_value()) {
    const entities::Payment& payment = *movement.payment;
    out.payment = contract::MovementPaymentResponse{payment.id.ToString(),
                                                    payment.payment_method_id.ToString(),
                                                    payment.amount.ToDouble(), payment.status};
  }
  return out;
}

}  // namespace

models::CreateInventoryRequest CreateInventoryRequestToModel(
    const contract::CreateInventoryRequest& request) {
  return {request.outlet_id, request.product_id, request.quantity, request.reorder_level};
}

models::UpdateInventoryRequest UpdateInventoryRequestToModel(
    const contract::UpdateInventoryRequest& request) {
  return {request.quantity, request.reorder_level};
}

models::InventoryAdjustmentRequest AdjustInventoryRequestToModel(
    const contract::AdjustInventoryRequest& request) {
  return {request.delta, request.reason};
}

models::ListInventoryRequest ListInventoryRequestToModel(
    const contract::ListInventoryRequest& request) {
  models::ListInventoryRequest out;
  out.outlet_id = request.outlet_id;
  out.product_id = request.product_id;
  out.category_id = request.category_id;
  out.low_stock_only = request.low_stock_only.value_or(false);
  out.zero_stock_only = request.zero_stock_only.value_or(false);
  out.search = request.search;
  out.page = request.page;
  out.limit = request.limit;
  return out;
}

models::ListInventoryMovementsRequest ListInventoryMovementsRequestToModel(
    const contract::ListInventoryMovementsRequest& request) {
  return {request.outlet_id,      request.product_id, request.movement_type,
          request.reference_type, request.search,     request.date_from,
          request.date_to,        request.page,       request.limit};
}

contract::InventoryResponse InventoryModelResponseToResponse(const models::InventoryResponse& row) {
  // Filled by position. is_low_stock is copied from the model, not worked out here from quantity
  // and reorder_level.
  return {
      row.id.ToString(), row.outlet_id.ToString(), row.product_id.ToString(),          row.quantity,
      row.reorder_level, row.is_low_stock,         util::FormatRfc3339(row.updated_at)};
}

std::vector<contract::InventoryResponse> InventoryModelsToResponses(
    const std::vector<models::InventoryResponse>& rows) {
  std::vector<contract::InventoryResponse> out;
  out.reserve(rows.size());
  for (const models::InventoryResponse& row : rows) {
    out.push_back(InventoryModelResponseToResponse(row));
  }
  return out;
}

contract::ListInventoryResponse ListInventoryResponseToResponse(
    const models::ListInventoryResponse& list) {
  return {InventoryModelsToResponses(list.items), list.total, list.page, list.limit,
          list.total_pages};
}

// The rows are movement entities rather than models, so they go through the file-local
// MovementToResponse, which also scales their quantities.
contract::ListInventoryMovementsResponse ListInventoryMovementsResponseToResponse(
    const models::ListInventoryMovementsResponse& list) {
  contract::ListInventoryMovementsResponse out;
  out.movements.reserve(list.items.size());
  for (const entities::InventoryMovement& movement : list.items) {
    out.movements.push_back(MovementToResponse(movement));
  }
  out.total_count = list.total;
  out.page = list.page;
  out.limit = list.limit;
  out.total_pages = list.total_pages;
  return out;
}

}  // namespace transformer
