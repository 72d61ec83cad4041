/*
 * Changes an existing order: its table, status, discount and metadata, its customer, or a void of
 * some or all of its units. Each operation runs in one transaction, reads the order through
 * GetByIDForUpdate, checks its rules, edits the row in memory and then hands the same LockedOrder
 * back to the repository to be written. Discount changes and partial voids share PaidOn, which
 * keeps the new total from falling below what was already paid. Voids take the tax and total from
 * Reprice, while a discount change works from the tax already stored.
 */
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/constants/metadata_limits.h"
#include "internal/mappers/order_mapper.h"
#include "internal/processor/order_amounts.h"
#include "internal/processor/order_processor.h"

namespace processor {
namespace {

// The request's type is compared with these exactly, so a lowercase "all" is refused as an invalid
// type.
constexpr std::string_view kVoidAll = "ALL";
constexpr std::string_view kVoidItem = "ITEM";

// Gives a broken business rule the kind kRefused; repository failures are wrapped instead, with
// the failed step named.
util::Error Refusal(std::string message) {
  return util::Error(std::move(message), util::ErrorKind::kRefused);
}

}  // namespace

// What the order's completed payments took: a total below it would leave a
// balance below 0, which no payment can settle. An order no payment reached
// has none to read.
util::Result<util::Money> OrderProcessorImpl::PaidOn(db::Executor& tx,
                                                     const repository::LockedOrder& order) {
  if (order.row().payment_status == entities::kPaymentStatusPending) return util::Money();
  util::Result<util::Money> paid =
      payments_->GetTotalPaidByOrderID(tx, order.scope().organization_id(), order.id());
  if (!paid.ok()) return paid.error().Wrap("failed to get total paid");
  return paid;
}

// Applies only the fields present in the request; the others keep the values read with the lock.
// The edits stay in memory until Update, so a refusal halfway returns before this method has
// written anything.
util::Result<models::OrderResponse> OrderProcessorImpl::UpdateOrder(
    const util::OrganizationScope& scope, const util::Uuid& order_id,
    const models::UpdateOrderRequest& request) {
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::OrderResponse> {
    util::Result<repository::LockedOrder> order = orders_->GetByIDForUpdate(tx, scope, order_id);
    if (!order.ok()) return order.error().Wrap("order not found");
    entities::Order& row = order->row();
    if (row.is_void) return Refusal("cannot modify voided order");
    if (request.table_number.has_value()) row.table_number = request.table_number;
    if (request.status.has_value()) row.status = *request.status;
    // Sending the current discount again is not a change, so a client may repeat the whole form on
    // a fully paid order without being refused.
    if (request.discount_amount.has_value() && *request.discount_amount != row.discount_amount) {
      // Its payments took the whole total and its stock is out: a new
      // discount would leave it overpaid or underpaid while it reads paid.
      if (row.payment_status == entities::kPaymentStatusCompleted) {
        return Refusal("cannot change the discount of a fully paid order");
      }
      // Tax is on the subtotal alone, so a discount leaves it as it is and no outlet rate is
      // needed. With subtotal 100.00 and tax 10.00, a discount of 15.00 gives a total of 95.00 and
      // one of 120.00 is refused.
      const util::Money before_discount = row.subtotal + row.tax_amount;
      if (*request.discount_amount > before_discount) {
        return Refusal("discount amount cannot exceed the order's subtotal plus tax (" +
                       before_discount.ToString() + ")");
      }
      row.discount_amount = *request.discount_amount;
      row.total_amount = before_discount - row.discount_amount;
      if (!util::FitsAmountColumn(row.total_amount)) return AmountsTooLarge();
      util::Result<util::Money> paid = PaidOn(tx, *order);
      if (!paid.ok()) return paid.error();
      // Equality passes: with 95.00 paid, a total of 95.00 is accepted and 94.99 is refused.
      if (row.total_amount < *paid) {
        return Refusal("discount amount would bring the total below the " + paid->ToString() +
                       " already paid");
      }
    }
    if (request.metadata.has_value()) {
      // Merge first, measure after: the limit holds for the stored result as serialized, so a
      // series of small requests cannot grow it past the maximum.
      entities::MergeMetadata(row.metadata, *request.metadata);
      if (row.metadata.dump().size() > constants::kMaxMetadataBytes) {
        return Refusal(constants::MetadataTooLargeMessage("order metadata"));
      }
    }
    if (util::Status updated = orders_->Update(tx, *order); !updated.ok()) {
      return updated.error().Wrap("failed to update order");
    }
    // The answer is built from a fresh read in the same transaction, after the update, rather than
    // from the row edited above.
    util::Result<entities::Order> updated = orders_->GetForAnswer(tx, scope, order_id);
    if (!updated.ok()) return updated.error().Wrap("failed to retrieve updated order");
    return mappers::OrderEntityToResponse(std::move(*updated));
  });
}

// Links a customer of the same scope to an order that is still pending. The order's state is
// checked before the customer is looked up, so an order that is no longer pending is refused
// whichever customer is named.
util::Result<models::SetOrderCustomerResponse> OrderProcessorImpl::SetOrderCustomer(
    const util::OrganizationScope& scope, const util::Uuid& order_id,
    const models::SetOrderCustomerRequest& request) {
  return db_->InTransaction([&](db::Executor& tx)
                                -> util::Result<models::SetOrderCustomerResponse> {
    util::Result<repository::LockedOrder> order = orders_->GetByIDForUpdate(tx, scope, order_id);
    if (!order.ok()) {
      // Only a not found leads to the wider lookup, which tells an order of another organization
      // (refused) from one that exists nowhere (not found). Any other error passes on unchanged in
      // kind.
      if (order.error().IsNotFound()) {
        util::Result<bool> elsewhere = orders_->ExistsInAnyOrganization(tx, order_id);
        if (!elsewhere.ok()) return elsewhere.error().Wrap("order not found");
        if (*elsewhere) return Refusal("order does not belong to the organization");
      }
      return order.error().Wrap("order not found");
    }
    entities::Order& row = order->row();
    if (row.status != entities::kOrderStatusPending) {
      return Refusal("customer can only be set for pending orders");
    }
    util::Result<entities::Customer> customer = customers_->GetByID(tx, scope, request.customer_id);
    if (!customer.ok()) {
      return customer.error().Wrap("customer not found or does not belong to the organization");
    }
    row.customer_id = customer->id;
    if (util::Status updated = orders_->Update(tx, *order); !updated.ok()) {
      return updated.error().Wrap("failed to update order with customer");
    }
    return models::SetOrderCustomerResponse{
        order->id(), customer->id, "Customer '" + customer->name + "' successfully set for order"};
  });
}

// Voids the whole order, or units of the lines the request names. An item void first works out
// every line and the new totals in memory, and starts writing only once all the checks have
// passed.
util::Status OrderProcessorImpl::VoidOrder(const util::OrganizationScope& scope,
                                           const models::VoidOrderRequest& request,
                                           const util::Uuid& user_id) {
  return db_->InTransaction([&](db::Executor& tx) -> util::Status {
    // Locked for the whole void: a payment, another void or a change of the
    // order waits, then sees what this one wrote.
    util::Result<repository::LockedOrder> order =
        orders_->GetByIDForUpdate(tx, scope, request.order_id);
    if (!order.ok()) return order.error().Wrap("order not found");
    entities::Order& row = order->row();
    if (row.is_void) return Refusal("order is already voided");
    if (row.payment_status == entities::kPaymentStatusCompleted) {
      return Refusal("cannot void fully paid order");
    }
    const std::string cancelled(entities::kOrderStatusCancelled);
    // A whole void leaves the lines and amounts untouched here and needs no item list; items sent
    // along with it are ignored.
    if (request.type == kVoidAll) {
      if (util::Status voided =
              orders_->VoidOrderWithStatus(tx, *order, cancelled, request.reason, user_id);
          !voided.ok()) {
        return voided.error().Wrap("failed to void order");
      }
      return util::Ok();
    }
    if (request.type != kVoidItem) return Refusal("invalid void type: must be 'ALL' or 'ITEM'");
    if (request.items.empty()) {
      return Refusal("items list is required when voiding specific items");
    }

    util::Result<std::vector<entities::OrderItem>> lines = items_->GetByLockedOrder(tx, *order);
    if (!lines.ok()) return lines.error().Wrap("failed to get order items");
    // The map points into lines, so that vector must not grow or be reassigned while the map is in
    // use. Edits made through it are seen by the all_voided loop below.
    std::map<util::Uuid, entities::OrderItem*> by_id;
    for (entities::OrderItem& line : *lines) by_id.emplace(line.id, &line);
    // One void per line, in the order the request first names it.
    std::vector<repository::LineVoid> voids;
    std::map<util::Uuid, std::size_t> void_of_line;
    util::Money voided_amount;
    util::Money voided_cost;
    for (const models::VoidItemRequest& requested : request.items) {
      const auto found = by_id.find(requested.order_item_id);
      if (found == by_id.end()) {
        // Unknown (or another organization's), or a line of another order.
        util::Result<entities::OrderItem> item =
            items_->GetByID(tx, scope, requested.order_item_id);
        if (!item.ok()) return item.error().Wrap("order item not found");
        return Refusal("order item does not belong to this order");
      }
      entities::OrderItem& line = *found->second;
      // Units voided before, also by an earlier entry of this request, are
      // not there to void again.
      if (requested.quantity > line.quantity - line.refund_quantity) {
        return Refusal("void quantity cannot exceed original quantity for item " +
                       line.id.ToString());
      }
      // An empty product is answered as an amount too large, before anything is added to the sums.
      const std::optional<util::Money> amount = line.unit_price.Times(requested.quantity);
      const std::optional<util::Money> cost = line.unit_cost.Times(requested.quantity);
      if (!amount.has_value() || !cost.has_value()) return AmountsTooLarge();
      // The map holds an index into voids, as a pointer would dangle when the vector grows. For
      // entries A, B, A the first two get 0 and 1; the third finds A's 0, adds no element and is
      // summed into voids[0].
      const auto [entry, first] = void_of_line.emplace(line.id, voids.size());
      if (first) voids.push_back({line.id, 0, util::Money()});
      repository::LineVoid& line_void = voids[entry->second];
      line_void.quantity += requested.quantity;
      line_void.amount += *amount;
      line.refund_quantity += requested.quantity;
      voided_amount += *amount;
      voided_cost += *cost;
    }
    // Read for its tax rate, as the tax is worked out again on the reduced subtotal.
    util::Result<entities::Outlet> outlet = outlets_->GetByID(tx, scope, row.outlet_id);
    if (!outlet.ok()) return outlet.error().Wrap("outlet not found");
    // Voiding 40.00 of a 100.00 subtotal at 10% with a discount of 5.00 leaves 60.00 + 6.00 - 5.00
    // = 61.00.
    row.subtotal -= voided_amount;
    row.total_cost -= voided_cost;
    if (util::Status priced = Reprice(row, outlet->tax_rate); !priced.ok()) return priced;
    // The discount stays as it was set: a void never changes it on its own.
    if (row.total_amount < util::Money()) {
      return Refusal("the order's discount of " + row.discount_amount.ToString() +
                     " is more than what remains after the void: lower the discount first, "
                     "or void the whole order");
    }
    // The quantities already include this request's units, so the flag also turns true when this
    // void takes the last ones left by earlier voids.
    bool all_voided = true;
    for (const entities::OrderItem& line : *lines) {
      if (line.refund_quantity < line.quantity) all_voided = false;
    }
    // An order that stays open must still be payable; one voided as a whole
    // keeps its payments, as a void of type "ALL" does.
    if (!all_voided) {
      util::Result<util::Money> paid = PaidOn(tx, *order);
      if (!paid.ok()) return paid.error();
      if (row.total_amount < *paid) {
        return Refusal("voiding these items would bring the total below the " + paid->ToString() +
                       " already paid");
      }
    }
    // Every line named must have changed: the statement leaves out one that
    // has fewer units left than asked.
    util::Result<std::vector<util::Uuid>> changed =
        items_->VoidOrderItems(tx, *order, voids, request.reason, user_id);
    if (!changed.ok()) return changed.error().Wrap("failed to void order items");
    for (const repository::LineVoid& line_void : voids) {
      if (std::find(changed->begin(), changed->end(), line_void.item_id) == changed->end()) {
        return util::NotFoundError().Wrap("failed to void order item " +
                                          line_void.item_id.ToString());
      }
    }
    // The reduced amounts are written in both cases; an order with no units left is then also
    // marked cancelled, with the same reason and user.
    if (util::Status updated = orders_->Update(tx, *order); !updated.ok()) {
      return updated.error().Wrap("failed to update order totals");
    }
    if (all_voided) {
      if (util::Status voided =
              orders_->VoidOrderWithStatus(tx, *order, cancelled, request.reason, user_id);
          !voided.ok()) {
        return voided.error().Wrap("failed to void order after all items voided");
      }
    }
    return util::Ok();
  });
}

}  // namespace processor
