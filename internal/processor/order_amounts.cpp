/*
 * Computes an order's tax and total in place and checks that the results fit their columns.
 */
#include "internal/processor/order_amounts.h"

#include <initializer_list>

namespace processor {
namespace {

bool AllFit(std::initializer_list<util::Money> amounts) {
  for (const util::Money amount : amounts) {
    if (!util::FitsAmountColumn(amount)) return false;
  }
  return true;
}

}  // namespace

util::Error AmountsTooLarge() {
  return util::Error("order amounts beyond 99999999.99 cannot be stored",
                     util::ErrorKind::kRefused);
}

util::Status Reprice(entities::Order& order, util::Rate tax_rate) {
  // Tax comes first because the total reads it: subtotal 100.00 at 10% with discount 5.00 gives
  // 10.00, then 105.00.
  order.tax_amount = order.subtotal * tax_rate;
  order.total_amount = order.subtotal + order.tax_amount - order.discount_amount;
  if (!AllFit({order.subtotal, order.tax_amount, order.total_amount, order.total_cost})) {
    return AmountsTooLarge();
  }
  return util::Ok();
}

}  // namespace processor
