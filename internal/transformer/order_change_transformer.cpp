#include <utility>

#include "internal/transformer/order_transformer.h"

namespace transformer {

models::UpdateOrderRequest UpdateOrderRequestToModel(const contract::UpdateOrderRequest& request) {
  return {request.table_number, request.status, util::MoneyFromDouble(request.discount_amount),
          request.notes, request.metadata};
}

models::SetOrderCustomerRequest SetOrderCustomerRequestToModel(
    const contract::SetOrderCustomerRequest& request) {
  return {request.customer_id};
}

models::VoidOrderRequest VoidOrderRequestToModel(const contract::VoidOrderRequest& request) {
  models::VoidOrderRequest out;
  out.order_id = request.order_id;
  out.reason = request.reason;
  out.type = request.type;
  if (request.items.has_value()) {
    out.items.reserve(request.items->size());
    for (const contract::VoidItemRequest& item : *request.items) {
      out.items.push_back({item.order_item_id, item.quantity});
    }
  }
  return out;
}

contract::SetOrderCustomerResponse SetOrderCustomerModelToContract(
    models::SetOrderCustomerResponse answer) {
  return {answer.order_id.ToString(), answer.customer_id.ToString(), std::move(answer.message)};
}

}  // namespace transformer
