/*
 * Creates orders, adds lines to open ones, and reads them back singly or as a page. Both writers
 * send the requested lines through the same steps: FitsOrder bounds their number and text,
 * PriceItems loads the catalogue rows and prices each line from them, Sum adds up price and cost,
 * and Reprice gets the order with its new subtotal and the outlet's tax rate. CreateOrder does
 * this before its transaction, which then only inserts; AddToOrder does it inside the transaction,
 * under the order's row lock, because its new totals build on the stored ones.
 */
#include "internal/processor/order_processor.h"

#include <map>
#include <string>
#include <utility>

#include "internal/constants/metadata_limits.h"
#include "internal/constants/order_limits.h"
#include "internal/mappers/order_mapper.h"
#include "internal/processor/order_amounts.h"

namespace processor {
namespace {

// unit × quantity, or nullopt when the product leaves what an amount column holds.
std::optional<util::Money> LineAmount(util::Money unit, std::int64_t quantity) {
  std::int64_t cents = 0;
  // The builtin reports a product that leaves 64 bits, where a plain signed multiplication would
  // be undefined. It has to come before the column check, since a wrapped product could look small
  // enough to fit. For example 12.50 × 3 is 1250 × 3 = 3750 cents, or 37.50.
  if (__builtin_mul_overflow(unit.cents(), quantity, &cents)) return std::nullopt;
  const util::Money amount = util::Money::FromCents(cents);
  if (!util::FitsAmountColumn(amount)) return std::nullopt;
  return amount;
}

// The sums over the lines: quantity × unit price and quantity × unit cost.
struct LineSums {
  util::Money price;
  util::Money cost;
};

LineSums Sum(const std::vector<entities::OrderItem>& items) {
  LineSums sums;
  for (const entities::OrderItem& item : items) {
    sums.price += item.total_price;
    sums.cost += item.total_cost;
  }
  return sums;
}

// The bytes a requested line writes into its notes, modifiers and metadata,
// each as JSON text, as TotalsOfOrder counts the stored ones.
std::int64_t TextBytes(const models::CreateOrderItemRequest& line) {
  // The length of the dumped JSON counts quotes and escapes too: a note of two plain letters
  // counts 4 bytes, an absent note none.
  std::size_t bytes = line.modifiers.dump().size() + line.metadata.dump().size();
  if (line.notes.has_value()) bytes += models::Json(*line.notes).dump().size();
  return static_cast<std::int64_t>(bytes);
}

// Whether an order holding these lines can take the requested ones too.
util::Status FitsOrder(const repository::LineTotals& held,
                       const std::vector<models::CreateOrderItemRequest>& adding) {
  // Both limits are inclusive: an order may reach them exactly. The lines are counted first, so a
  // request with too many is refused before its texts are dumped.
  if (held.lines + static_cast<std::int64_t>(adding.size()) >
      static_cast<std::int64_t>(constants::kMaxLinesPerOrder)) {
    return util::Error(constants::TooManyLinesMessage(), util::ErrorKind::kRefused);
  }
  std::int64_t bytes = held.text_bytes;
  for (const models::CreateOrderItemRequest& line : adding) bytes += TextBytes(line);
  if (bytes > static_cast<std::int64_t>(constants::kMaxLineTextBytesPerOrder)) {
    return util::Error(constants::TooMuchLineTextMessage(), util::ErrorKind::kRefused);
  }
  return util::Ok();
}

// Works on its own item, taken by value; AddToOrder moves each one in, as it needs them no more.
models::OrderItemResponse AddedItem(entities::OrderItem item) {
  // Answered as inserted: the catalogue rows are not read again for them.
  item.product.reset();
  item.product_variant.reset();
  return mappers::OrderItemEntityToResponse(std::move(item));
}

// The products and variants a request names, by id.
struct Catalogue {
  std::map<util::Uuid, entities::Product> products;
  std::map<util::Uuid, entities::ProductVariant> variants;
};

// The line as the catalogue prices it: the product's price plus the
// variant's modifier, the variant's cost when above 0 or else the product's.
util::Result<entities::OrderItem> PriceItem(const Catalogue& catalogue,
                                            const models::CreateOrderItemRequest& requested) {
  const auto product = catalogue.products.find(requested.product_id);
  if (product == catalogue.products.end()) return util::NotFoundError().Wrap("product not found");
  entities::OrderItem item;
  item.product_id = requested.product_id;
  item.product_variant_id = requested.product_variant_id;
  // The product's own price and cost stand for a line without a variant; the branch below replaces
  // them where the variant says otherwise.
  item.unit_price = product->second.price;
  item.unit_cost = product->second.cost;
  if (requested.product_variant_id.has_value()) {
    const auto variant = catalogue.variants.find(*requested.product_variant_id);
    if (variant == catalogue.variants.end()) {
      return util::NotFoundError().Wrap("product variant not found");
    }
    // The variants were loaded by id alone, so one may belong to a different product. Without this
    // check its modifier would be added to the wrong product's price.
    if (variant->second.product_id != requested.product_id) {
      return util::Error("product variant does not belong to the specified product",
                         util::ErrorKind::kRefused);
    }
    // With a product at 10.00 costing 4.00 and a variant modifier of 1.50, the unit price is
    // 11.50. A variant cost of 5.00 replaces the 4.00, and a variant cost of 0 leaves it.
    item.unit_price = product->second.price + variant->second.price_modifier;
    if (variant->second.cost > util::Money()) item.unit_cost = variant->second.cost;
    item.product_variant = variant->second;
  }
  const std::optional<util::Money> total_price = LineAmount(item.unit_price, requested.quantity);
  const std::optional<util::Money> total_cost = LineAmount(item.unit_cost, requested.quantity);
  // Price and cost are checked apart, because either can be too large while the other fits.
  if (!total_price || !total_cost) return AmountsTooLarge();
  item.quantity = requested.quantity;
  item.total_price = *total_price;
  item.total_cost = *total_cost;
  item.modifiers = requested.modifiers;
  item.notes = requested.notes;
  item.metadata = requested.metadata;
  item.status = std::string(entities::kOrderItemStatusPending);
  // Copied, not moved: another line of the request may name the same product and still needs the
  // catalogue's row.
  item.product = product->second;
  return item;
}

}  // namespace

util::Result<std::vector<entities::OrderItem>> OrderProcessorImpl::PriceItems(
    db::Executor& executor, const util::OrganizationScope& scope,
    const std::vector<models::CreateOrderItemRequest>& requested) {
  // Every product and variant of the request in one statement.
  std::vector<util::Uuid> product_ids;
  std::vector<util::Uuid> variant_ids;
  for (const models::CreateOrderItemRequest& line : requested) {
    // An id is pushed once per line, so two lines of one product list it twice; the map built
    // below holds one row for both.
    product_ids.push_back(line.product_id);
    if (line.product_variant_id.has_value()) variant_ids.push_back(*line.product_variant_id);
  }
  util::Result<repository::LinePricing> pricing =
      items_->GetPricing(executor, scope, product_ids, variant_ids);
  if (!pricing.ok()) return pricing.error().Wrap("product not found");
  Catalogue catalogue;
  for (entities::Product& product : pricing->products) {
    // The map's pair initialises its key before its value, so the id is copied before the product
    // is moved from.
    catalogue.products.emplace(product.id, std::move(product));
  }
  for (entities::ProductVariant& variant : pricing->variants) {
    catalogue.variants.emplace(variant.id, std::move(variant));
  }
  std::vector<entities::OrderItem> items;
  items.reserve(requested.size());
  for (const models::CreateOrderItemRequest& line : requested) {
    util::Result<entities::OrderItem> item = PriceItem(catalogue, line);
    if (!item.ok()) return item.error();
    items.push_back(std::move(*item));
  }
  return items;
}

util::Result<models::OrderResponse> OrderProcessorImpl::CreateOrder(
    const util::OrganizationScope& scope, const models::CreateOrderRequest& request) {
  // The empty totals stand for a new order that holds no lines yet. Checking before the number is
  // drawn means an oversized request uses up none.
  if (util::Status fits = FitsOrder({}, request.order_items); !fits.ok()) return fits.error();
  // Drawn on its own, before the order's transaction (also when the request
  // holds a transaction of its own), so the counter row is locked only for
  // that one statement; a creation that fails later leaves a gap. The same
  // statement checks the outlet and reads its tax rate.
  util::Result<repository::DrawnNumber> number =
      orders_->GetNextOrderNumber(db_->OnItsOwn(), scope, request.outlet_id);
  if (!number.ok()) {
    return number.error().Wrap(number.error().IsNotFound() ? "outlet not found"
                                                           : "failed to generate order number");
  }
  util::Result<std::vector<entities::OrderItem>> items =
      PriceItems(*db_, scope, request.order_items);
  if (!items.ok()) return items.error();
  if (request.customer_id.has_value()) {
    // The lookup only proves that the customer exists in the caller's organization; the row itself
    // is not used.
    if (util::Result<entities::Customer> customer =
            customers_->GetByID(*db_, scope, *request.customer_id);
        !customer.ok()) {
      return customer.error().Wrap("customer not found or does not belong to the organization");
    }
  }

  entities::Order order;
  order.organization_id = scope.organization_id();
  order.outlet_id = request.outlet_id;
  order.user_id = request.user_id;
  order.customer_id = request.customer_id;
  // Moves only the number out of the drawn result; its tax rate is still read for Reprice below.
  order.order_number = std::move(number->order_number);
  order.table_number = request.table_number;
  order.order_type = request.order_type;
  order.status = std::string(entities::kOrderStatusPending);
  const LineSums sums = Sum(*items);
  order.subtotal = sums.price;
  order.total_cost = sums.cost;
  order.payment_status = std::string(entities::kPaymentStatusPending);
  if (request.customer_name.has_value()) {
    order.metadata = entities::Metadata{{"customer_name", *request.customer_name}};
  }
  // Has to follow the subtotal set above and precede the transaction, which moves the order away.
  // A failure here ends the creation before any row of the order is written.
  if (util::Status priced = Reprice(order, number->tax_rate); !priced.ok()) return priced.error();

  util::Result<entities::Order> stored =
      db_->InTransaction([&](db::Executor& tx) -> util::Result<entities::Order> {
        // The order is moved from here on, so the steps after it use the created one. It is
        // inserted first because CreateMany needs it as the owner of the items.
        util::Result<repository::LockedOrder> created = orders_->Create(tx, std::move(order));
        if (!created.ok()) return created.error().Wrap("failed to create order");
        if (util::Status inserted = items_->CreateMany(tx, *created, *items); !inserted.ok()) {
          return inserted.error().Wrap("failed to create order item");
        }
        return created->row();
      });
  if (!stored.ok()) return stored.error();
  // The stored order is what was just written: its items carry the names of
  // the products and variants they were priced from.
  stored->order_items = std::move(*items);
  return mappers::OrderEntityToResponse(std::move(*stored));
}

util::Result<models::AddToOrderResponse> OrderProcessorImpl::AddToOrder(
    const util::OrganizationScope& scope, const util::Uuid& order_id,
    const models::AddToOrderRequest& request) {
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::AddToOrderResponse> {
    // Locked for the whole change: a concurrent change of the order waits
    // and then computes from these totals and lines, never overwriting them.
    util::Result<repository::LockedOrder> order = orders_->GetByIDForUpdate(tx, scope, order_id);
    if (!order.ok()) return order.error().Wrap("order not found");
    // A reference into the locked order: what is changed through it is what Update writes below.
    entities::Order& row = order->row();
    if (row.is_void) return util::Error("cannot modify voided order", util::ErrorKind::kRefused);
    if (row.payment_status == entities::kPaymentStatusCompleted) {
      return util::Error("cannot modify fully paid order", util::ErrorKind::kRefused);
    }
    // Counted under the lock, so two concurrent additions cannot both pass the limits on the same
    // old count.
    util::Result<repository::LineTotals> held = items_->TotalsOfOrder(tx, *order);
    if (!held.ok()) return held.error().Wrap("failed to count order items");
    if (util::Status fits = FitsOrder(*held, request.order_items); !fits.ok()) return fits.error();
    // The outlet comes from the stored order, not from the request, and is read for its tax rate.
    util::Result<entities::Outlet> outlet = outlets_->GetByID(tx, scope, row.outlet_id);
    if (!outlet.ok()) return outlet.error().Wrap("outlet not found");
    util::Result<std::vector<entities::OrderItem>> items =
        PriceItems(tx, scope, request.order_items);
    if (!items.ok()) return items.error();

    const LineSums sums = Sum(*items);
    // Adds the new lines to the stored sums instead of reading the old lines again: a subtotal of
    // 50.00 and two units at 10.00 make 70.00. Reprice must run after this, so that the tax covers
    // the whole 70.00.
    row.subtotal += sums.price;
    row.total_cost += sums.cost;
    if (util::Status priced = Reprice(row, outlet->tax_rate); !priced.ok()) return priced.error();
    if (request.metadata.has_value()) {
      entities::MergeMetadata(row.metadata, *request.metadata);
      // Measured after the merge, because stored and added metadata can each fit and still be too
      // large together. A refusal here comes before Update, so the stored order keeps its old
      // metadata.
      if (row.metadata.dump().size() > constants::kMaxMetadataBytes) {
        return util::Error(constants::MetadataTooLargeMessage("order metadata"),
                           util::ErrorKind::kRefused);
      }
    }
    if (util::Status updated = orders_->Update(tx, *order); !updated.ok()) {
      return updated.error().Wrap("failed to update order");
    }
    if (util::Status created = items_->CreateMany(tx, *order, *items); !created.ok()) {
      return created.error().Wrap("failed to create order item");
    }
    // Read on the same transaction after both writes, so the answer shows the new lines and totals
    // before they are committed.
    util::Result<entities::Order> updated = orders_->GetForAnswer(tx, scope, order_id);
    if (!updated.ok()) return updated.error().Wrap("failed to retrieve updated order");

    models::AddToOrderResponse answer;
    answer.order_id = order->id();
    answer.order_number = row.order_number;
    answer.added_items.reserve(items->size());
    for (entities::OrderItem& item : *items) {
      // The items are moved out here, after their last use by CreateMany.
      answer.added_items.push_back(AddedItem(std::move(item)));
    }
    answer.updated_order = mappers::OrderEntityToResponse(std::move(*updated));
    return answer;
  });
}

util::Result<models::OrderResponse> OrderProcessorImpl::GetOrderByID(
    const util::OrganizationScope& scope, const util::Uuid& order_id) {
  util::Result<entities::Order> order = orders_->GetForAnswer(*db_, scope, order_id);
  if (!order.ok()) return order.error().Wrap("order not found");
  return mappers::OrderEntityToResponse(std::move(*order));
}

util::Result<models::ListOrdersResponse> OrderProcessorImpl::ListOrders(
    const util::OrganizationScope& scope, const models::ListOrdersRequest& request) {
  repository::OrderFilter filter;
  // The scope comes from the caller and not from the request's filters, so the list stays within
  // the caller's organization.
  filter.scope = scope;
  filter.outlet_id = request.outlet_id;
  filter.user_id = request.user_id;
  filter.customer_id = request.customer_id;
  filter.order_type = request.order_type;
  filter.status = request.status;
  filter.payment_status = request.payment_status;
  filter.is_void = request.is_void;
  filter.is_refund = request.is_refund;
  filter.date_from = request.date_from;
  filter.date_to = request.date_to;
  // An empty search text is left out of the filter, as if none had been given.
  if (!request.search.empty()) filter.search = request.search;
  // The query and the answer both take their paging from this one value, so the page reported is
  // the page that was fetched.
  const util::PageQuery page{request.page, request.limit};
  util::Result<repository::Page<entities::Order>> found =
      orders_->List(*db_, filter, page.limit, page.Offset());
  if (!found.ok()) return found.error().Wrap("failed to list orders");
  return models::BuildListPage(std::move(*found), page, models::EmptyListPages::kZero,
                               mappers::OrderEntityToResponse);
}

}  // namespace processor
