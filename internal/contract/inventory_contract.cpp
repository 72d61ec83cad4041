/*
 * Decodes the bodies that create, update and adjust inventory, and encodes stock rows and ledger
 * movements as JSON. The three decoders follow one path: parse the object, read the fields through
 * a shared decoder, then return either the first recorded error or the request. On the way out,
 * the list responses encode their rows one by one and add the paging numbers as the caller set
 * them; nothing here computes them.
 */
#include "internal/contract/inventory_contract.h"

#include "internal/contract/json_decode.h"

namespace contract {
namespace {

// A whole number whose absence reads as 0.
void IntegerOrZero(FieldDecoder& fields, std::string_view key, std::int64_t& out) {
  // The decoder reads whole numbers only into an optional, so the value takes this detour. A
  // failed read also ends as 0: for 2.5 the caller gets 0 and a failed status, which is why the
  // status must be checked before the request is used.
  std::optional<std::int64_t> value;
  fields.Integer(key, value);
  out = value.value_or(0);
}

// Both branches build a Json because the conditional operator needs one common type for a double
// and a null.
Json NumberOrNull(const std::optional<double>& number) {
  return number.has_value() ? Json(*number) : Json(nullptr);
}

}  // namespace

util::Result<CreateInventoryRequest> CreateInventoryRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "CreateInventoryRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "CreateInventoryRequest");
  CreateInventoryRequest request;
  fields.Uuid("outlet_id", request.outlet_id);
  fields.Uuid("product_id", request.product_id);
  // An absent quantity and a sent 0 look the same from here on; the update request keeps them
  // apart with optionals.
  IntegerOrZero(fields, "quantity", request.quantity);
  IntegerOrZero(fields, "reorder_level", request.reorder_level);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<UpdateInventoryRequest> UpdateInventoryRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdateInventoryRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "UpdateInventoryRequest");
  UpdateInventoryRequest request;
  // Read straight into the optional, so a sent 0 stays a real value and can set the stock to zero,
  // while an absent key stays empty.
  fields.Integer("quantity", request.quantity);
  fields.Integer("reorder_level", request.reorder_level);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<AdjustInventoryRequest> AdjustInventoryRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "AdjustInventoryRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "AdjustInventoryRequest");
  AdjustInventoryRequest request;
  fields.Uuid("product_id", request.product_id);
  fields.Uuid("outlet_id", request.outlet_id);
  // The sign is kept and not checked here, so -3 decodes as a decrease of three and an absent
  // delta as 0.
  IntegerOrZero(fields, "delta", request.delta);
  fields.Text("reason", request.reason);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

Json InventoryResponse::ToJson() const {
  return Json{{"id", id},
              {"outlet_id", outlet_id},
              {"product_id", product_id},
              {"quantity", quantity},
              {"reorder_level", reorder_level},
              {"is_low_stock", is_low_stock},
              {"updated_at", updated_at}};
}

Json ToJson(const std::vector<InventoryResponse>& rows) {
  Json items = Json::array();
  for (const InventoryResponse& row : rows) items.push_back(row.ToJson());
  return items;
}

Json ListInventoryResponse::ToJson() const {
  // The qualified name is needed because inside this member function a bare ToJson finds the
  // member, which takes no arguments.
  return Json{{"inventory", contract::ToJson(inventory)},
              {"total_count", total_count},
              {"page", page},
              {"limit", limit},
              {"total_pages", total_pages}};
}

Json MovementOrderResponse::ToJson() const {
  return Json{{"id", id},
              {"order_number", order_number},
              {"status", status},
              {"payment_status", payment_status},
              {"total_amount", total_amount}};
}

Json MovementPaymentResponse::ToJson() const {
  return Json{
      {"id", id}, {"payment_method_id", payment_method_id}, {"amount", amount}, {"status", status}};
}

Json InventoryMovementResponse::ToJson() const {
  // Optional columns are written as null so that these keys are present in every row; only the two
  // nested objects below may be missing.
  Json movement{{"id", id},
                {"organization_id", organization_id},
                {"outlet_id", outlet_id},
                {"item_id", item_id},
                {"item_type", item_type},
                {"movement_type", movement_type},
                {"quantity", quantity},
                {"previous_quantity", NumberOrNull(previous_quantity)},
                {"new_quantity", NumberOrNull(new_quantity)},
                {"unit_cost", unit_cost},
                {"total_cost", total_cost},
                {"reference_type", TextOrNull(reference_type)},
                {"reference_id", TextOrNull(reference_id)},
                {"order_id", TextOrNull(order_id)},
                {"payment_id", TextOrNull(payment_id)},
                {"user_id", user_id},
                {"reason", TextOrNull(reason)},
                {"notes", TextOrNull(notes)},
                {"metadata", metadata},
                {"created_at", created_at},
                {"product_name", TextOrNull(product_name)}};
  // Depends on the loaded order and not on order_id, so a row can carry the id without the object.
  if (order.has_value()) movement["order"] = order->ToJson();
  if (payment.has_value()) movement["payment"] = payment->ToJson();
  return movement;
}

Json ListInventoryMovementsResponse::ToJson() const {
  // A default Json is null and would stay null with no rows to push, so the explicit array is what
  // gives an empty page [].
  Json items = Json::array();
  for (const InventoryMovementResponse& movement : movements) items.push_back(movement.ToJson());
  return Json{{"movements", std::move(items)},
              {"total_count", total_count},
              {"page", page},
              {"limit", limit},
              {"total_pages", total_pages}};
}

}  // namespace contract
