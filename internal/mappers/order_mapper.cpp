/*
 * Builds the response for an order from its row and the relations loaded with it.
 * OrderEntityToResponse owns the row: it moves the texts and metadata out, passes each item on to
 * the item mapper by move, and has each payment copied by the payment mapper. Amounts and refund
 * figures are carried over as stored, with nothing recalculated.
 */
#include "internal/mappers/order_mapper.h"

#include <utility>

namespace mappers {

// The item is this function's own, so its strings and JSON can be moved out, including those
// inside the loaded product and variant. A caller passing an lvalue pays for a copy and keeps its
// item intact.
models::OrderItemResponse OrderItemEntityToResponse(entities::OrderItem item) {
  models::OrderItemResponse out;
  out.id = item.id;
  out.order_id = item.order_id;
  out.product_id = item.product_id;
  // Reading the name without this test would dereference an empty optional when the product was
  // not loaded; product_id is filled in either way.
  if (item.product.has_value()) out.product_name = std::move(item.product->name);
  out.product_variant_id = item.product_variant_id;
  if (item.product_variant.has_value()) {
    out.product_variant_name = std::move(item.product_variant->name);
  }
  out.quantity = item.quantity;
  out.unit_price = item.unit_price;
  out.total_price = item.total_price;
  out.unit_cost = item.unit_cost;
  out.total_cost = item.total_cost;
  out.refund_amount = item.refund_amount;
  out.refund_quantity = item.refund_quantity;
  out.is_partially_refunded = item.is_partially_refunded;
  out.is_fully_refunded = item.is_fully_refunded;
  out.refund_reason = std::move(item.refund_reason);
  out.refunded_at = item.refunded_at;
  out.refunded_by = item.refunded_by;
  out.modifiers = std::move(item.modifiers);
  out.notes = std::move(item.notes);
  out.metadata = std::move(item.metadata);
  out.status = std::move(item.status);
  out.created_at = item.created_at;
  out.updated_at = item.updated_at;
  return out;
}

// Reads through a const reference, so unlike the item mapper it copies texts and metadata and
// leaves the payment usable.
models::PaymentResponse PaymentEntityToResponse(const entities::Payment& payment) {
  models::PaymentResponse out;
  out.id = payment.id;
  out.order_id = payment.order_id;
  out.payment_method_id = payment.payment_method_id;
  out.amount = payment.amount;
  out.status = payment.status;
  out.transaction_id = payment.transaction_id;
  out.split_number = payment.split_number;
  out.split_total = payment.split_total;
  out.split_description = payment.split_description;
  out.refund_amount = payment.refund_amount;
  out.refund_reason = payment.refund_reason;
  out.refunded_at = payment.refunded_at;
  out.refunded_by = payment.refunded_by;
  out.metadata = payment.metadata;
  out.created_at = payment.created_at;
  out.updated_at = payment.updated_at;
  for (const entities::PaymentOrderItem& share : payment.payment_order_items) {
    // Filled by position, so the order must match the response's declaration. The two ids after
    // share.id are easily swapped without a compile error if they share a type.
    out.payment_order_items.push_back({share.id, share.payment_id, share.order_item_id,
                                       share.amount, share.created_at, share.updated_at});
  }
  return out;
}

models::OrderResponse OrderEntityToResponse(entities::Order order) {
  models::OrderResponse out;
  out.id = order.id;
  out.organization_id = order.organization_id;
  out.outlet_id = order.outlet_id;
  out.user_id = order.user_id;
  out.customer_id = order.customer_id;
  out.order_number = std::move(order.order_number);
  out.table_number = std::move(order.table_number);
  out.order_type = std::move(order.order_type);
  out.status = std::move(order.status);
  out.subtotal = order.subtotal;
  out.tax_amount = order.tax_amount;
  out.discount_amount = order.discount_amount;
  out.total_amount = order.total_amount;
  out.total_cost = order.total_cost;
  out.payment_status = std::move(order.payment_status);
  out.refund_amount = order.refund_amount;
  out.is_void = order.is_void;
  out.is_refund = order.is_refund;
  out.void_reason = std::move(order.void_reason);
  out.voided_at = order.voided_at;
  out.voided_by = order.voided_by;
  out.refund_reason = std::move(order.refund_reason);
  out.refunded_at = order.refunded_at;
  out.refunded_by = order.refunded_by;
  out.metadata = std::move(order.metadata);
  out.created_at = order.created_at;
  out.updated_at = order.updated_at;
  out.order_items.reserve(order.order_items.size());
  // The reference is non-const because each item is moved from; order.order_items keeps its length
  // but its elements are spent afterwards.
  for (entities::OrderItem& item : order.order_items) {
    out.order_items.push_back(OrderItemEntityToResponse(std::move(item)));
  }
  for (const entities::Payment& payment : order.payments) {
    out.payments.push_back(PaymentEntityToResponse(payment));
  }
  return out;
}

}  // namespace mappers
