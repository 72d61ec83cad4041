#include "internal/transformer/order_transformer.h"

#include <utility>

namespace transformer {
namespace {

// Formats a time that may be unset. An unset time stays nullopt, so no made-up date reaches the
// client.
std::optional<std::string> Text(const std::optional<util::Timestamp>& time) {
  if (!time.has_value()) return std::nullopt;
  return util::FormatRfc3339(*time);
}

models::CreateOrderItemRequest ItemToModel(const contract::CreateOrderItemRequest& item) {
  models::CreateOrderItemRequest out;
  out.product_id = item.product_id;
  out.product_variant_id = item.product_variant_id;
  out.quantity = item.quantity;
  out.unit_price = util::MoneyFromDouble(item.unit_price);
  out.modifiers = item.modifiers.value_or(models::Json::array());
  out.notes = std::move(item.notes);
  out.metadata = item.metadata.value_or(models::Json::object());
  return out;
}

// Keeps the request's order and does not merge duplicates: two entries for the same product stay
// two items.
std::vector<models::CreateOrderItemRequest> ItemsToModel(
    const std::vector<contract::CreateOrderItemRequest>& items) {
  std::vector<models::CreateOrderItemRequest> out;
  out.reserve(items.size());
  for (const contract::CreateOrderItemRequest& item : items) out.push_back(ItemToModel(item));
  return out;
}

}  // namespace

models::CreateOrderRequest CreateOrderRequestToModel(const contract::CreateOrderRequest& request) {
  models::CreateOrderRequest out;
  out.outlet_id = request.outlet_id;
  out.user_id = request.user_id;
  out.customer_id = request.customer_id;
  out.table_number = request.table_number;
  out.order_type = request.order_type;
  out.order_items = ItemsToModel(request.order_items);
  out.notes = request.notes;
  out.customer_name = request.customer_name;
  return out;
}

models::AddToOrderRequest AddToOrderRequestToModel(const contract::AddToOrderRequest& request) {
  // Filled by position. The order-level metadata is handed on as it came, without the empty-object
  // default that each item's metadata gets.
  return {ItemsToModel(request.order_items), request.notes, request.metadata};
}

models::CreatePaymentRequest CreatePaymentRequestToModel(
    const contract::CreatePaymentRequest& request) {
  models::CreatePaymentRequest out;
  out.order_id = request.order_id;
  out.payment_method_id = request.payment_method_id;
  out.amount = util::Money::FromDouble(request.amount);
  out.transaction_id = request.transaction_id;
  out.split_number = request.split_number;
  out.split_total = request.split_total;
  out.split_description = request.split_description;
  for (const contract::CreatePaymentOrderItemRequest& share : request.payment_order_items) {
    out.payment_order_items.push_back({share.order_item_id, util::Money::FromDouble(share.amount)});
  }
  if (request.metadata.has_value()) out.metadata = *request.metadata;
  return out;
}

contract::OrderItemResponse OrderItemModelToContract(models::OrderItemResponse item) {
  contract::OrderItemResponse out;
  out.id = item.id.ToString();
  out.order_id = item.order_id.ToString();
  out.product_id = item.product_id.ToString();
  out.product_name = std::move(item.product_name);
  out.product_variant_id = util::ToOptionalString(item.product_variant_id);
  out.product_variant_name = std::move(item.product_variant_name);
  out.quantity = item.quantity;
  out.unit_price = item.unit_price.ToDouble();
  out.total_price = item.total_price.ToDouble();
  out.modifiers = std::move(item.modifiers);
  out.notes = std::move(item.notes);
  out.metadata = std::move(item.metadata);
  out.status = std::move(item.status);
  out.created_at = util::FormatRfc3339(item.created_at);
  out.updated_at = util::FormatRfc3339(item.updated_at);
  return out;
}

contract::OrderResponse OrderModelToContract(models::OrderResponse order) {
  contract::OrderResponse out;
  out.id = order.id.ToString();
  out.order_number = std::move(order.order_number);
  out.outlet_id = order.outlet_id.ToString();
  out.user_id = order.user_id.ToString();
  out.table_number = std::move(order.table_number);
  out.order_type = std::move(order.order_type);
  out.status = std::move(order.status);
  out.subtotal = order.subtotal.ToDouble();
  out.tax_amount = order.tax_amount.ToDouble();
  out.discount_amount = order.discount_amount.ToDouble();
  out.total_amount = order.total_amount.ToDouble();
  out.metadata = std::move(order.metadata);
  out.created_at = util::FormatRfc3339(order.created_at);
  out.updated_at = util::FormatRfc3339(order.updated_at);
  out.order_items.reserve(order.order_items.size());
  for (models::OrderItemResponse& item : order.order_items) {
    out.order_items.push_back(OrderItemModelToContract(std::move(item)));
  }
  return out;
}

contract::PaymentResponse PaymentModelToContract(const models::PaymentResponse& payment) {
  contract::PaymentResponse out;
  out.id = payment.id.ToString();
  out.order_id = payment.order_id.ToString();
  out.payment_method_id = payment.payment_method_id.ToString();
  out.amount = payment.amount.ToDouble();
  out.status = payment.status;
  out.transaction_id = payment.transaction_id;
  out.split_number = payment.split_number;
  out.split_total = payment.split_total;
  out.split_description = payment.split_description;
  // refund_amount is converted whether or not a refund took place, whereas refunded_at and
  // refunded_by below can stay unset.
  out.refund_amount = payment.refund_amount.ToDouble();
  out.refund_reason = payment.refund_reason;
  out.refunded_at = Text(payment.refunded_at);
  out.refunded_by = util::ToOptionalString(payment.refunded_by);
  out.metadata = payment.metadata;
  out.created_at = util::FormatRfc3339(payment.created_at);
  out.updated_at = util::FormatRfc3339(payment.updated_at);
  for (const models::PaymentOrderItemResponse& share : payment.payment_order_items) {
    // The six values are matched by position with the fields of the response struct: three ids,
    // the amount, then the created and updated times. Changing that struct's field order means
    // changing this line too.
    out.payment_order_items.push_back({share.id.ToString(), share.payment_id.ToString(),
                                       share.order_item_id.ToString(), share.amount.ToDouble(),
                                       util::FormatRfc3339(share.created_at),
                                       util::FormatRfc3339(share.updated_at)});
  }
  return out;
}

contract::AddToOrderResponse AddToOrderModelToContract(models::AddToOrderResponse added) {
  contract::AddToOrderResponse out;
  out.order_id = added.order_id.ToString();
  out.order_number = std::move(added.order_number);
  out.added_items.reserve(added.added_items.size());
  for (models::OrderItemResponse& item : added.added_items) {
    out.added_items.push_back(OrderItemModelToContract(std::move(item)));
  }
  out.updated_order = OrderModelToContract(std::move(added.updated_order));
  return out;
}

contract::ListOrdersResponse ListOrdersModelToContract(models::ListOrdersResponse list) {
  contract::ListOrdersResponse out;
  out.orders.reserve(list.items.size());
  for (models::OrderResponse& order : list.items) {
    out.orders.push_back(OrderModelToContract(std::move(order)));
  }
  out.total_count = list.total;
  out.page = list.page;
  out.limit = list.limit;
  out.total_pages = list.total_pages;
  return out;
}

}  // namespace transformer
