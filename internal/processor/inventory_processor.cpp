/*
 * Keeps the stock of products per outlet and writes a ledger movement for a change of quantity in
 * the same transaction, so that a row and its history succeed or fail together. AdjustInventory
 * applies a relative delta and UpdateInventory sets absolute values, while CreateInventory and
 * DeleteInventory count as changes from and to zero. All four record through RecordChange, the
 * last three by way of RecordChangeAtProductCost, which first reads the product's cost. Those
 * three skip the ledger when the quantity stays the same. The remaining public methods only read.
 */
#include "internal/processor/inventory_processor.h"

#include <optional>
#include <string>

#include "internal/mappers/inventory_mapper.h"
#include "internal/util/quantity.h"

namespace processor {
namespace {

std::vector<models::InventoryResponse> ToResponses(const std::vector<entities::Inventory>& rows) {
  std::vector<models::InventoryResponse> out;
  out.reserve(rows.size());
  for (const entities::Inventory& row : rows)
    out.push_back(mappers::InventoryEntityToResponse(row));
  return out;
}

// A relative change may not carry a row past what the ledger records; the
// client can send a smaller one.
util::Error PastTheStockBound() {
  return util::Error("delta must keep the quantity at most " + std::to_string(util::kMaxStockUnits),
                     util::ErrorKind::kRefused);
}

util::Error AlreadyExists(const util::Uuid& product_id, const util::Uuid& outlet_id) {
  return util::Error("inventory already exists for product " + product_id.ToString() +
                     " in outlet " + outlet_id.ToString());
}

}  // namespace

// The product is looked up first, so when both ids are unknown the caller hears about the product.
// The lookups run on the database itself and not in a transaction, which lets AdjustInventory call
// this after its own transaction has ended.
util::Status InventoryProcessorImpl::CheckProductAndOutlet(const util::OrganizationScope& scope,
                                                           const util::Uuid& product_id,
                                                           const util::Uuid& outlet_id) {
  if (util::Result<entities::Product> product = products_->GetByID(*db_, scope, product_id);
      !product.ok()) {
    return product.error().Wrap("invalid product");
  }
  if (util::Result<entities::Outlet> outlet = outlets_->GetByID(*db_, scope, outlet_id);
      !outlet.ok()) {
    return outlet.error().Wrap("invalid outlet");
  }
  return util::Ok();
}

// The row must already hold the new quantity, and previous the one before it; the movement is
// their signed difference. A change from 10 to 7 is recorded as before 10, after 7, quantity -3.
// It has to run in the transaction that changed the row, so that an error returned here undoes the
// change too.
util::Status InventoryProcessorImpl::RecordChange(db::Executor& tx,
                                                  const util::OrganizationScope& scope,
                                                  const models::StockEditor& editor,
                                                  const entities::Inventory& row,
                                                  std::int64_t previous, util::Money unit_cost,
                                                  std::string reason) {
  const std::optional<util::Quantity> before = util::Quantity::FromUnits(previous);
  const std::optional<util::Quantity> after = util::Quantity::FromUnits(row.quantity);
  const std::optional<util::Quantity> applied = util::Quantity::FromUnits(row.quantity - previous);
  // An amount that Quantity cannot hold leaves its optional empty. The error then fails the
  // transaction, so no stock change is kept without its movement.
  if (!before || !after || !applied) {
    return util::Error("failed to record inventory movement: quantity past the ledger's range");
  }
  entities::InventoryMovement movement;
  movement.outlet_id = row.outlet_id;
  movement.item_id = row.product_id;
  movement.item_type = std::string(entities::kMovementItemProduct);
  // The type is the same whatever led here; a creation, a deletion and a set quantity can be told
  // apart only by the reason text.
  movement.movement_type = std::string(entities::kMovementAdjustment);
  movement.quantity = *applied;
  movement.previous_quantity = before;
  movement.new_quantity = after;
  movement.unit_cost = unit_cost;
  // The total is priced on the difference and not on the new quantity: for 10 to 7 it is worked
  // out from -3, not from 7.
  movement.total_cost = util::StockCost::Of(unit_cost, *applied);
  movement.user_id = editor.user_id;
  movement.reason = std::move(reason);
  if (util::Status recorded = ledger_->Create(tx, scope, movement); !recorded.ok()) {
    return recorded.error().Wrap("failed to record inventory movement");
  }
  return util::Ok();
}

// For callers whose stock row came without a cost. The product is read inside the same
// transaction, and if that fails the stock change fails with it. AdjustInventory does not need
// this, as its change already brings the cost along.
util::Status InventoryProcessorImpl::RecordChangeAtProductCost(
    db::Executor& tx, const util::OrganizationScope& scope, const models::StockEditor& editor,
    const entities::Inventory& row, std::int64_t previous, std::string reason) {
  util::Result<entities::Product> product = products_->GetByID(tx, scope, row.product_id);
  if (!product.ok()) return product.error().Wrap("failed to record inventory movement");
  return RecordChange(tx, scope, editor, row, previous, product->cost, std::move(reason));
}

util::Result<models::InventoryResponse> InventoryProcessorImpl::AdjustInventory(
    const util::OrganizationScope& scope, const models::StockEditor& editor,
    const util::Uuid& product_id, const util::Uuid& outlet_id,
    const models::InventoryAdjustmentRequest& request) {
  // The change itself checks that product and outlet are the organization's;
  // only when it finds them missing are they read, to say which one.
  util::Result<models::InventoryResponse> adjusted =
      db_->InTransaction([&](db::Executor& tx) -> util::Result<models::InventoryResponse> {
        // One call brings back the changed row, the quantity before it and the product's cost,
        // which is all the ledger needs, so nothing is read a second time.
        util::Result<repository::AdjustedStock> change =
            stock_->AdjustQuantity(tx, scope, outlet_id, product_id, request.delta);
        if (!change.ok()) return change.error().Wrap("failed to adjust inventory quantity");
        // Decided under the row lock; the refusal rolls the change back.
        if (change->row.quantity > util::kMaxStockUnits) return PastTheStockBound();
        if (util::Status recorded =
                RecordChange(tx, scope, editor, change->row, change->previous_quantity,
                             change->product_cost, request.reason);
            !recorded.ok()) {
          return recorded.error();
        }
        return mappers::InventoryEntityToResponse(change->row);
      });
  // Should product and outlet both turn out to exist, the first error stands and is returned
  // below.
  if (!adjusted.ok() && adjusted.error().IsNotFound()) {
    if (util::Status known = CheckProductAndOutlet(scope, product_id, outlet_id); !known.ok()) {
      return known.error();
    }
  }
  return adjusted;
}

util::Result<models::InventoryResponse> InventoryProcessorImpl::CreateInventory(
    const util::OrganizationScope& scope, const models::StockEditor& editor,
    const models::CreateInventoryRequest& request) {
  // Here the ids are checked up front, so an unknown one is named before a transaction is opened.
  if (util::Status known = CheckProductAndOutlet(scope, request.product_id, request.outlet_id);
      !known.ok()) {
    return known.error();
  }
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::InventoryResponse> {
    entities::Inventory row;
    row.outlet_id = request.outlet_id;
    row.product_id = request.product_id;
    row.quantity = request.quantity;
    row.reorder_level = request.reorder_level;
    if (util::Status created = stock_->Create(tx, scope, row); !created.ok()) {
      // One row per outlet and product: the unique index settles it, also
      // for two creations at the same moment.
      if (created.error().IsUniqueViolation()) {
        return AlreadyExists(request.product_id, request.outlet_id);
      }
      return created.error().Wrap("failed to create inventory");
    }
    // A row that starts at zero has no change to record. One that starts at 12 gets a single
    // movement from 0 to 12.
    if (row.quantity > 0) {
      if (util::Status recorded =
              RecordChangeAtProductCost(tx, scope, editor, row, 0, "Initial stock");
          !recorded.ok()) {
        return recorded.error();
      }
    }
    return mappers::InventoryEntityToResponse(row);
  });
}

util::Status InventoryProcessorImpl::DeleteInventory(const util::OrganizationScope& scope,
                                                     const models::StockEditor& editor,
                                                     const util::Uuid& id) {
  return db_->InTransaction([&](db::Executor& tx) -> util::Status {
    // The lock keeps the quantity still between this read and the delete, so the movement writes
    // off exactly what the row held.
    util::Result<entities::Inventory> row = stock_->GetByIDForUpdate(tx, scope, id);
    if (!row.ok()) return row.error().Wrap("inventory not found");
    if (util::Status deleted = stock_->Delete(tx, scope, id); !deleted.ok()) {
      return deleted.error().Wrap("failed to delete inventory");
    }
    // An empty row goes without a movement, as there is nothing to write off.
    if (row->quantity == 0) return util::Ok();
    const std::int64_t previous = row->quantity;
    // The entity outlives its database row and serves as the "after" that RecordChange expects.
    // The old quantity must be copied before this: a row of 5 is recorded as 5 to 0, a change of
    // -5, where without the copy the difference would be 0.
    row->quantity = 0;
    return RecordChangeAtProductCost(tx, scope, editor, *row, previous, "Stock record deleted");
  });
}

util::Result<models::InventoryResponse> InventoryProcessorImpl::GetInventoryByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  util::Result<entities::Inventory> row = stock_->GetByID(*db_, scope, id);
  if (!row.ok()) return row.error().Wrap("inventory not found");
  return mappers::InventoryEntityToResponse(*row);
}

// The shared path of the low and zero stock lists: read points to the repository method to run,
// and failure holds the words put around its error. The outlet is looked up first, so an unknown
// one gives "invalid outlet" and not an empty list.
util::Result<std::vector<models::InventoryResponse>> InventoryProcessorImpl::OutletStock(
    const util::OrganizationScope& scope, const util::Uuid& outlet_id,
    util::Result<std::vector<entities::Inventory>> (repository::InventoryRepository::*read)(
        db::Executor&, const util::OrganizationScope&, const util::Uuid&),
    const char* failure) {
  if (util::Result<entities::Outlet> outlet = outlets_->GetByID(*db_, scope, outlet_id);
      !outlet.ok()) {
    return outlet.error().Wrap("invalid outlet");
  }
  // A shared_ptr has no ->* operator, hence the dereference. If the method that read points to is
  // virtual, the call still reaches the override of the actual repository object.
  util::Result<std::vector<entities::Inventory>> rows = ((*stock_).*read)(*db_, scope, outlet_id);
  if (!rows.ok()) return rows.error().Wrap(failure);
  return ToResponses(*rows);
}

util::Result<std::vector<models::InventoryResponse>> InventoryProcessorImpl::GetLowStockItems(
    const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  return OutletStock(scope, outlet_id, &repository::InventoryRepository::GetLowStock,
                     "failed to get low stock items");
}

util::Result<std::vector<models::InventoryResponse>> InventoryProcessorImpl::GetZeroStockItems(
    const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  return OutletStock(scope, outlet_id, &repository::InventoryRepository::GetZeroStock,
                     "failed to get zero stock items");
}

util::Result<models::ListInventoryResponse> InventoryProcessorImpl::ListInventory(
    const util::OrganizationScope& scope, const models::ListInventoryRequest& request) {
  repository::InventoryFilter filter;
  filter.outlet_id = request.outlet_id;
  filter.product_id = request.product_id;
  filter.category_id = request.category_id;
  filter.low_stock_only = request.low_stock_only;
  filter.zero_stock_only = request.zero_stock_only;
  filter.search = request.search;
  // Page and limit are used as the request gives them, without the settling that ListIngredients
  // does, so the caller has to pass values already in range. The repository takes an offset and
  // not a page number.
  const util::PageQuery page{request.page, request.limit};
  util::Result<repository::Page<entities::Inventory>> found =
      stock_->List(*db_, scope, filter, page.limit, page.Offset());
  if (!found.ok()) return found.error().Wrap("failed to list inventory");
  return models::BuildListPage(*found, page, models::EmptyListPages::kZero,
                               mappers::InventoryEntityToResponse);
}

util::Result<models::InventoryResponse> InventoryProcessorImpl::UpdateInventory(
    const util::OrganizationScope& scope, const models::StockEditor& editor, const util::Uuid& id,
    const models::UpdateInventoryRequest& request) {
  // Read and written under the row lock, so that a concurrent adjustment
  // waits instead of being overwritten, and the ledger's difference is exact.
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::InventoryResponse> {
    util::Result<entities::Inventory> row = stock_->GetByIDForUpdate(tx, scope, id);
    if (!row.ok()) return row.error().Wrap("inventory not found");
    // Kept before the fields are overwritten, since both the comparison and the movement below
    // need the old value.
    const std::int64_t previous = row->quantity;
    // An absent field keeps what is stored. A quantity of 0 that is present is a real value and
    // empties the row.
    if (request.quantity.has_value()) row->quantity = *request.quantity;
    if (request.reorder_level.has_value()) row->reorder_level = *request.reorder_level;
    if (util::Status updated = stock_->Update(tx, scope, *row); !updated.ok()) {
      return updated.error().Wrap("failed to update inventory");
    }
    // The values decide, not the presence of the field: setting 8 on a row of 8, or changing only
    // the reorder level, writes no movement. Going from 8 to 5 records -3 with the reason
    // "Quantity set to 5".
    if (row->quantity != previous) {
      if (util::Status recorded =
              RecordChangeAtProductCost(tx, scope, editor, *row, previous,
                                        "Quantity set to " + std::to_string(row->quantity));
          !recorded.ok()) {
        return recorded.error();
      }
    }
    return mappers::InventoryEntityToResponse(*row);
  });
}

util::Result<models::ListInventoryMovementsResponse> InventoryProcessorImpl::ListInventoryMovements(
    const util::OrganizationScope& scope, const models::ListInventoryMovementsRequest& request) {
  repository::InventoryMovementFilter filter;
  filter.outlet_id = request.outlet_id;
  // Movements name their subject by item_id, so the product id filters that field. No filter on
  // the item type is set here.
  filter.item_id = request.product_id;
  filter.movement_type = request.movement_type;
  filter.reference_type = request.reference_type;
  filter.search = request.search;
  filter.date_from = request.date_from;
  filter.date_to = request.date_to;
  const util::PageQuery page{request.page, request.limit};
  util::Result<repository::Page<entities::InventoryMovement>> found =
      ledger_->List(*db_, scope, filter, page.limit, page.Offset());
  if (!found.ok()) return found.error().Wrap("failed to list inventory movements");
  // Movements go out as entities, unlike stock rows, which pass through a mapper.
  return models::BuildListPage(
      *found, page, models::EmptyListPages::kZero,
      [](const entities::InventoryMovement& movement) { return movement; });
}

}  // namespace processor
