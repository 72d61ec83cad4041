/*
 * Guards the order processor with request checks and labels its failures. Each operation first
 * refuses bad input without calling the processor, then forwards the call, and finally prefixes a
 * processor error with the step that failed. CheckCreate and CheckItems return an empty optional
 * when all is well, so a value there means refusal. Creating and extending an order share the same
 * item rules.
 */
#include "internal/service/order_service.h"

#include <string>

#include "internal/util/paging.h"

namespace service {
namespace {

// Every refusal built here gets the same prefix and the refused kind, which sets it apart from a
// wrapped processor error.
util::Error Invalid(const std::string& message) {
  return util::Error("validation error: " + message, util::ErrorKind::kRefused);
}

// The first broken line, numbered from 1 in request order.
std::optional<util::Error> CheckItems(const std::vector<models::CreateOrderItemRequest>& items) {
  // Stops at the first fault, testing product, quantity and then price. With a good first item and
  // a second of quantity 0, index is 1 and the text ends in "for item 2". An empty list passes, so
  // callers test for that themselves.
  for (std::size_t index = 0; index < items.size(); ++index) {
    const models::CreateOrderItemRequest& item = items[index];
    const std::string number = std::to_string(index + 1);
    if (item.product_id.IsNil()) return Invalid("product ID is required for item " + number);
    if (item.quantity <= 0) return Invalid("quantity must be greater than zero for item " + number);
    // The price is optional: an absent one passes, and so does exactly 0.
    if (item.unit_price.has_value() && *item.unit_price < 0) {
      return Invalid("unit price cannot be negative for item " + number);
    }
  }
  return std::nullopt;
}

std::optional<util::Error> CheckCreate(const models::CreateOrderRequest& request,
                                       const util::Uuid& organization_id) {
  // The ids are tested before the items, so a request with several faults reports a missing id
  // first.
  if (organization_id.IsNil()) return Invalid("organization ID is required");
  if (request.outlet_id.IsNil()) return Invalid("outlet ID is required");
  if (request.user_id.IsNil()) return Invalid("user ID is required");
  if (request.order_items.empty()) return Invalid("order must have at least one item");
  return CheckItems(request.order_items);
}

// Carries no "validation error: " prefix, unlike the texts from Invalid.
util::Error InvalidOrderID() { return util::Error("invalid order ID", util::ErrorKind::kRefused); }

}  // namespace

util::Result<models::OrderResponse> OrderServiceImpl::CreateOrder(
    const models::CreateOrderRequest& request, const util::Uuid& organization_id) {
  if (std::optional<util::Error> invalid = CheckCreate(request, organization_id)) return *invalid;
  // The processor takes the organization first, the reverse of this method's own parameter order.
  util::Result<models::OrderResponse> order = processor_->CreateOrder(organization_id, request);
  if (!order.ok()) return order.error().Wrap("failed to create order");
  return order;
}

util::Result<models::AddToOrderResponse> OrderServiceImpl::AddToOrder(
    const util::Uuid& organization_id, const util::Uuid& order_id,
    const models::AddToOrderRequest& request) {
  if (order_id.IsNil()) return InvalidOrderID();
  // Must be tested here because CheckItems accepts an empty list.
  if (request.order_items.empty()) return Invalid("must add at least one item");
  if (std::optional<util::Error> invalid = CheckItems(request.order_items)) return *invalid;
  util::Result<models::AddToOrderResponse> added =
      processor_->AddToOrder(organization_id, order_id, request);
  if (!added.ok()) return added.error().Wrap("failed to add items to order");
  return added;
}

util::Result<models::OrderResponse> OrderServiceImpl::GetOrderByID(
    const util::Uuid& organization_id, const util::Uuid& order_id) {
  if (order_id.IsNil()) return InvalidOrderID();
  util::Result<models::OrderResponse> order = processor_->GetOrderByID(organization_id, order_id);
  if (!order.ok()) return order.error().Wrap("failed to get order");
  return order;
}

util::Result<models::ListOrdersResponse> OrderServiceImpl::ListOrders(
    const models::ListOrdersRequest& request) {
  if (request.page <= 0) return Invalid("page must be greater than zero");
  // Both ends are allowed: 1 and util::kMaxLimit pass, 0 is refused. The text below spells out the
  // upper bound, so it has to change together with the constant.
  if (request.limit < 1 || request.limit > util::kMaxLimit) {
    return Invalid("limit must be between 1 and 100");
  }
  util::Result<models::ListOrdersResponse> list = processor_->ListOrders(request);
  if (!list.ok()) return list.error().Wrap("failed to list orders");
  return list;
}

}  // namespace service
