#include "internal/repository/inventory_repository.h"

#include <map>

#include "internal/db/statement.h"
#include "internal/repository/product_repository.h"

namespace repository {
namespace {

// The sort runs below the row locks, so the rows are locked in product-id
// order. "OF i" leaves the outlet row unlocked: payments of one outlet on
// other products do not wait for each other.
constexpr std::string_view kLockStockRows =
    "SELECT i.product_id, i.quantity FROM inventory i JOIN outlets o ON o.id = i.outlet_id "
    "WHERE i.outlet_id = $1 AND o.organization_id = $2 AND i.product_id = ANY($3::uuid[]) "
    "ORDER BY i.product_id FOR UPDATE OF i";

LockedStock LockedStockFromRow(const db::Row& row) {
  return {row.Uuid("product_id"), row.Int("quantity")};
}

// $1 outlet, $2 organization, $3 product, $4 id of a created row, $5 delta,
// $6 now. "target" is the outlet and product when both are the
// organization's (the product share-locked, as every writer of stock rows
// does). "locked" reads the row FOR UPDATE before the insert runs: after any
// wait it holds the row's latest quantity, which nobody can change until this
// change commits, so it is exactly the quantity the update adds delta to. A
// row another writer created after this statement's snapshot is not in
// "locked"; the update is then skipped (its row stays locked) and no row
// comes back, and the caller runs the statement again, which now sees it.
constexpr std::string_view kAdjustQuantity =
    "WITH target AS ("
    "SELECT o.id AS outlet_id FROM outlets o JOIN products p ON p.id = $3 "
    "AND p.organization_id = o.organization_id "
    "WHERE o.id = $1 AND o.organization_id = $2 FOR SHARE OF p), "
    "locked AS ("
    "SELECT i.quantity FROM inventory i JOIN target t ON t.outlet_id = i.outlet_id "
    "WHERE i.product_id = $3 FOR UPDATE OF i), "
    "changed AS ("
    "INSERT INTO inventory (id, outlet_id, product_id, quantity, reorder_level, updated_at) "
    "SELECT $4, t.outlet_id, $3, GREATEST($5::bigint, 0), 0, $6 "
    "FROM target t LEFT JOIN locked ON true "
    "ON CONFLICT (outlet_id, product_id) DO UPDATE "
    "SET quantity = GREATEST(inventory.quantity + $5::bigint, 0), "
    "updated_at = EXCLUDED.updated_at "
    "WHERE EXISTS (SELECT 1 FROM locked) "
    "RETURNING id, outlet_id, product_id, quantity, reorder_level, updated_at) "
    "SELECT EXISTS (SELECT 1 FROM target) AS in_scope, c.id, c.outlet_id, c.product_id, "
    "c.quantity, c.reorder_level, c.updated_at, "
    "COALESCE((SELECT quantity FROM locked), 0) AS previous_quantity "
    "FROM (SELECT 1) AS one LEFT JOIN changed c ON true";

// $1 outlet, $2 organization, $3 product, $4 id of a created row, $5
// quantity, $6 now; "target" as for kAdjustQuantity.
constexpr std::string_view kSetQuantity =
    "WITH target AS ("
    "SELECT o.id AS outlet_id FROM outlets o JOIN products p ON p.id = $3 "
    "AND p.organization_id = o.organization_id "
    "WHERE o.id = $1 AND o.organization_id = $2 FOR SHARE OF p), "
    "changed AS ("
    "INSERT INTO inventory (id, outlet_id, product_id, quantity, reorder_level, updated_at) "
    "SELECT $4, t.outlet_id, $3, GREATEST($5::bigint, 0), 0, $6 FROM target t "
    "ON CONFLICT (outlet_id, product_id) DO UPDATE "
    "SET quantity = EXCLUDED.quantity, updated_at = EXCLUDED.updated_at "
    "RETURNING id, outlet_id, product_id, quantity, reorder_level, updated_at) "
    "SELECT c.id, c.outlet_id, c.product_id, c.quantity, c.reorder_level, c.updated_at "
    "FROM changed c";

constexpr std::string_view kSelectByProductAndOutlet =
    "SELECT i.id, i.outlet_id, i.product_id, i.quantity, i.reorder_level, i.updated_at "
    "FROM inventory i JOIN outlets o ON o.id = i.outlet_id "
    "WHERE i.product_id = $1 AND i.outlet_id = $2 AND o.organization_id = $3";
constexpr std::string_view kSelectLowStock =
    "SELECT i.id, i.outlet_id, i.product_id, i.quantity, i.reorder_level, i.updated_at "
    "FROM inventory i JOIN outlets o ON o.id = i.outlet_id "
    "WHERE i.outlet_id = $1 AND o.organization_id = $2 AND i.quantity <= i.reorder_level "
    "ORDER BY i.product_id";
constexpr std::string_view kSelectZeroStock =
    "SELECT i.id, i.outlet_id, i.product_id, i.quantity, i.reorder_level, i.updated_at "
    "FROM inventory i JOIN outlets o ON o.id = i.outlet_id "
    "WHERE i.outlet_id = $1 AND o.organization_id = $2 AND i.quantity = 0 "
    "ORDER BY i.product_id";
constexpr std::string_view kSelectTotalValue =
    "SELECT COALESCE(SUM(i.quantity * p.cost), 0) AS total "
    "FROM inventory i JOIN outlets o ON o.id = i.outlet_id JOIN products p ON p.id = i.product_id "
    "WHERE i.outlet_id = $1 AND o.organization_id = $2";

// A second run always sees a row created before it; a third covers a row
// deleted and created again meanwhile.
constexpr int kAdjustAttempts = 3;

entities::Inventory InventoryFromRow(const db::Row& row) {
  entities::Inventory stock;
  stock.id = row.Uuid("id");
  stock.outlet_id = row.Uuid("outlet_id");
  stock.product_id = row.Uuid("product_id");
  stock.quantity = row.Int("quantity");
  stock.reorder_level = row.Int("reorder_level");
  stock.updated_at = row.Time("updated_at");
  return stock;
}

// The outlet's rows a statement selects ($1 outlet, $2 organization), each
// with its product and category.
util::Result<std::vector<entities::Inventory>> SelectWithProducts(db::Executor& executor,
                                                                  std::string_view sql,
                                                                  const util::Uuid& organization_id,
                                                                  const util::Uuid& outlet_id) {
  util::Result<db::Rows> rows = executor.Exec(sql, {db::P(outlet_id), db::P(organization_id)});
  if (!rows.ok()) return rows.error();
  std::vector<entities::Inventory> stock = db::MapRows(*rows, InventoryFromRow);
  if (stock.empty()) return stock;
  std::vector<util::Uuid> product_ids;
  for (const entities::Inventory& row : stock) product_ids.push_back(row.product_id);
  util::Result<std::vector<entities::Product>> products =
      SelectProductsByIDs(executor, organization_id, product_ids);
  if (!products.ok()) return products.error();
  std::map<util::Uuid, const entities::Product*> by_id;
  for (const entities::Product& product : *products) by_id.emplace(product.id, &product);
  for (entities::Inventory& row : stock) {
    if (const auto found = by_id.find(row.product_id); found != by_id.end()) {
      row.product = *found->second;
    }
  }
  return stock;
}

}  // namespace

util::Result<std::vector<LockedStock>> InventoryRepositoryImpl::LockStockRows(
    db::Executor& tx, const util::Uuid& organization_id, const util::Uuid& outlet_id,
    const std::vector<util::Uuid>& product_ids) {
  util::Result<db::Rows> rows = tx.Exec(
      kLockStockRows, {db::P(outlet_id), db::P(organization_id), db::PUuidArray(product_ids)});
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, LockedStockFromRow);
}

util::Result<AdjustedStock> InventoryRepositoryImpl::AdjustQuantity(
    db::Executor& executor, const util::Uuid& organization_id, const util::Uuid& outlet_id,
    const util::Uuid& product_id, std::int64_t delta) {
  const db::Params params = {db::P(outlet_id),  db::P(organization_id),
                             db::P(product_id), db::P(util::Uuid::NewV4()),
                             db::P(delta),      db::P(clock_->Now())};
  for (int attempt = 0; attempt < kAdjustAttempts; ++attempt) {
    util::Result<db::Rows> rows = executor.Exec(kAdjustQuantity, params);
    if (!rows.ok()) return rows.error();
    const db::Row row = (*rows)[0];
    if (!row.Bool("in_scope")) return util::NotFoundError();
    if (!row.IsNull("id")) {
      return AdjustedStock{InventoryFromRow(row), row.Int("previous_quantity")};
    }
  }
  return util::Error("stock row was created and removed during the adjustment",
                     util::ErrorKind::kSerializationFailure);
}

util::Result<std::vector<AdjustedStock>> InventoryRepositoryImpl::BulkAdjustQuantity(
    db::Executor& tx, const util::Uuid& organization_id, const util::Uuid& outlet_id,
    const std::map<util::Uuid, std::int64_t>& deltas) {
  std::vector<AdjustedStock> changes;
  for (const auto& [product_id, delta] : deltas) {
    util::Result<AdjustedStock> adjusted =
        AdjustQuantity(tx, organization_id, outlet_id, product_id, delta);
    if (!adjusted.ok()) return adjusted.error();
    changes.push_back(std::move(*adjusted));
  }
  return changes;
}

util::Result<entities::Inventory> InventoryRepositoryImpl::SetQuantity(
    db::Executor& executor, const util::Uuid& organization_id, const util::Uuid& outlet_id,
    const util::Uuid& product_id, std::int64_t quantity) {
  util::Result<db::Rows> rows =
      db::QueryFirst(executor, kSetQuantity,
                     {db::P(outlet_id), db::P(organization_id), db::P(product_id),
                      db::P(util::Uuid::NewV4()), db::P(quantity), db::P(clock_->Now())});
  if (!rows.ok()) return rows.error();
  return InventoryFromRow((*rows)[0]);
}

util::Result<entities::Inventory> InventoryRepositoryImpl::GetByProductAndOutlet(
    db::Executor& executor, const util::Uuid& organization_id, const util::Uuid& product_id,
    const util::Uuid& outlet_id) {
  util::Result<db::Rows> rows =
      db::QueryFirst(executor, kSelectByProductAndOutlet,
                     {db::P(product_id), db::P(outlet_id), db::P(organization_id)});
  if (!rows.ok()) return rows.error();
  return InventoryFromRow((*rows)[0]);
}

util::Result<std::vector<entities::Inventory>> InventoryRepositoryImpl::GetLowStock(
    db::Executor& executor, const util::Uuid& organization_id, const util::Uuid& outlet_id) {
  return SelectWithProducts(executor, kSelectLowStock, organization_id, outlet_id);
}

util::Result<std::vector<entities::Inventory>> InventoryRepositoryImpl::GetZeroStock(
    db::Executor& executor, const util::Uuid& organization_id, const util::Uuid& outlet_id) {
  return SelectWithProducts(executor, kSelectZeroStock, organization_id, outlet_id);
}

util::Result<util::Money> InventoryRepositoryImpl::GetTotalValueByOutlet(
    db::Executor& executor, const util::Uuid& organization_id, const util::Uuid& outlet_id) {
  util::Result<db::Rows> rows =
      executor.Exec(kSelectTotalValue, {db::P(outlet_id), db::P(organization_id)});
  if (!rows.ok()) return rows.error();
  return (*rows)[0].Money("total");
}

}  // namespace repository
