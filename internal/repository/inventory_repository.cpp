/*
 * Reads and writes stock rows, one per outlet and product, through parameterised PostgreSQL
 * statements that reach the organization through the outlet's row. Writers that may insert a row
 * first go through a target CTE, which yields a row only when both outlet and product belong to
 * the caller's organization and share-locks the product. Reads turn result rows into entities with
 * one mapper, and some then attach products or outlets with a follow-up query. The repository
 * keeps no state between calls besides a clock for timestamps, so row locks and multi-statement
 * work last only as long as the transaction behind the executor passed in.
 */
#include "internal/repository/inventory_repository.h"

#include <algorithm>
#include <map>
#include <span>
#include <string>

#include "internal/db/statement.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/product_repository.h"

namespace repository {
namespace {

// The stock row's columns, and the SELECTs of rows built from them (the
// outlet joins for the organization).
constexpr std::string_view kColumns =
    "i.id, i.outlet_id, i.product_id, i.quantity, i.reorder_level, i.updated_at";
// Conditions on o.organization_id depend on this join, because the statements here take the
// organization from the outlet and not from the stock row. A query built on another FROM clause
// has to bind the aliases i and o in the same way.
constexpr std::string_view kListTable = "inventory i JOIN outlets o ON o.id = i.outlet_id";
// The argument is everything after the FROM clause, starting with WHERE, and may carry ORDER BY or
// a locking clause. It refers to the tables by the aliases i and o.
std::string SelectStock(std::string_view rest) {
  return "SELECT " + std::string(kColumns) + " FROM " + std::string(kListTable) + " " +
         std::string(rest);
}

// The CTE "target" of every single-row writer ($1 outlet, $2 organization, $3
// product): the outlet and the product's cost when both are the
// organization's, the product share-locked, as every writer of stock rows
// does, so that its deletion waits for the write (or the write finds it gone).
constexpr std::string_view kShareLockedTarget =
    "target AS ("
    "SELECT o.id AS outlet_id, p.cost FROM outlets o JOIN products p ON p.id = $3 "
    "AND p.organization_id = o.organization_id "
    "WHERE o.id = $1 AND o.organization_id = $2 FOR SHARE OF p)";
// The text passed in supplies its own separator: a leading comma continues the WITH list with
// another CTE, as the adjust and set statements do, while a leading space starts the main
// statement, as kCreate does. Callers must bind outlet, organization and product as $1, $2 and $3,
// since the shared CTE fixes those positions.
std::string WithTarget(std::string_view rest) {
  return "WITH " + std::string(kShareLockedTarget) + std::string(rest);
}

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
// $6 now. "locked" reads the row FOR UPDATE before the insert runs: after any
// wait it holds the row's latest quantity, which nobody can change until this
// change commits, so it is exactly the quantity the update adds delta to. A
// row another writer created after this statement's snapshot is not in
// "locked"; the update is then skipped (its row stays locked) and no row
// comes back, and the caller runs the statement again, which now sees it.
const std::string kAdjustQuantity = WithTarget(
    ", locked AS ("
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
    "COALESCE((SELECT quantity FROM locked), 0) AS previous_quantity, "
    "(SELECT cost FROM target) AS product_cost "
    "FROM (SELECT 1) AS one LEFT JOIN changed c ON true");

// $1 outlet, $2 organization, $3 product, $4 id of a created row, $5
// quantity, $6 now.
const std::string kSetQuantity = WithTarget(
    ", changed AS ("
    "INSERT INTO inventory (id, outlet_id, product_id, quantity, reorder_level, updated_at) "
    "SELECT $4, t.outlet_id, $3, GREATEST($5::bigint, 0), 0, $6 FROM target t "
    "ON CONFLICT (outlet_id, product_id) DO UPDATE "
    "SET quantity = EXCLUDED.quantity, updated_at = EXCLUDED.updated_at "
    "RETURNING id, outlet_id, product_id, quantity, reorder_level, updated_at) "
    "SELECT c.id, c.outlet_id, c.product_id, c.quantity, c.reorder_level, c.updated_at "
    "FROM changed c");

// The parameter order is product, outlet, organization, unlike the writers built on the target
// CTE, which start with the outlet. All are bound by position, and both ids are UUIDs, so a swap
// would raise no error and simply match nothing.
const std::string kSelectByProductAndOutlet =
    SelectStock("WHERE i.product_id = $1 AND i.outlet_id = $2 AND o.organization_id = $3");
// The comparison includes equality: with a reorder level of 10, quantities 10 and 3 are listed and
// 11 is not. A row that an adjustment created has level 0, so it appears here once its quantity is
// 0.
const std::string kSelectLowStock = SelectStock(
    "WHERE i.outlet_id = $1 AND o.organization_id = $2 AND i.quantity <= i.reorder_level "
    "ORDER BY i.product_id");
// Ignores the reorder level, so a row with quantity 0 and level 0 is selected here and by
// kSelectLowStock as well.
const std::string kSelectZeroStock = SelectStock(
    "WHERE i.outlet_id = $1 AND o.organization_id = $2 AND i.quantity = 0 "
    "ORDER BY i.product_id");
constexpr std::string_view kSelectTotalValue =
    "SELECT COALESCE(SUM(i.quantity * p.cost), 0) AS total "
    "FROM inventory i JOIN outlets o ON o.id = i.outlet_id JOIN products p ON p.id = i.product_id "
    "WHERE i.outlet_id = $1 AND o.organization_id = $2";

// $1 outlet, $2 organization, $3 product, $4 id, $5 quantity, $6 reorder
// level, $7 now; a foreign outlet or product inserts nothing.
const std::string kCreate = WithTarget(
    " INSERT INTO inventory (id, outlet_id, product_id, quantity, reorder_level, updated_at) "
    "SELECT $4, t.outlet_id, $3, $5, $6, $7 FROM target t RETURNING updated_at");
// $1 organization; one batch as arrays of one length: $2 ids, $3 outlets, $4
// products, $5 quantities, $6 reorder levels; $7 now. Only rows whose outlet
// and product are the organization's go in (each product share-locked, as
// kShareLockedTarget does for one row).
constexpr std::string_view kCreateBatch =
    "WITH batch AS ("
    "SELECT * FROM unnest($2::uuid[], $3::uuid[], $4::uuid[], $5::bigint[], $6::bigint[]) "
    "AS b(id, outlet_id, product_id, quantity, reorder_level)), "
    "target AS ("
    "SELECT b.* FROM batch b "
    "JOIN outlets o ON o.id = b.outlet_id AND o.organization_id = $1 "
    "JOIN products p ON p.id = b.product_id AND p.organization_id = $1 FOR SHARE OF p) "
    "INSERT INTO inventory (id, outlet_id, product_id, quantity, reorder_level, updated_at) "
    "SELECT t.id, t.outlet_id, t.product_id, t.quantity, t.reorder_level, $7 FROM target t";
// Caps how many rows one INSERT carries: 250 rows go out as batches of 100, 100 and 50. The
// parameter count stays at seven whatever the size, since each column travels as one array.
constexpr std::size_t kCreateBatchSize = 100;

// USING brings in the outlet only to check the organization; rows are deleted from inventory
// alone. A foreign id therefore affects zero rows, just like an id that does not exist.
constexpr std::string_view kDelete =
    "DELETE FROM inventory i USING outlets o "
    "WHERE i.id = $1 AND o.id = i.outlet_id AND o.organization_id = $2";
// Takes no row lock, so the quantity read may be outdated by the time the caller acts on it. Use
// the FOR UPDATE variant below when a write depends on the value.
const std::string kSelectByID = SelectStock("WHERE i.id = $1 AND o.organization_id = $2");
// "OF i": the outlet row stays unlocked.
const std::string kSelectByIDForUpdate =
    SelectStock("WHERE i.id = $1 AND o.organization_id = $2 FOR UPDATE OF i");
// At one outlet the product id is unique, so this order is total and repeated reads of unchanged
// stock list the same sequence.
const std::string kSelectByOutlet =
    SelectStock("WHERE i.outlet_id = $1 AND o.organization_id = $2 ORDER BY i.product_id");
// One product across the organization's outlets. Here $1 is the product, while the other multi-row
// selects bind the outlet first.
const std::string kSelectByProduct =
    SelectStock("WHERE i.product_id = $1 AND o.organization_id = $2 ORDER BY i.outlet_id");
// Writes absolute values, not differences, and does not clamp a negative quantity to 0 as the
// adjust and set statements do. The outlet and product of a row cannot be changed through it.
constexpr std::string_view kUpdate =
    "UPDATE inventory i SET quantity = $3, reorder_level = $4, updated_at = $5 FROM outlets o "
    "WHERE i.id = $1 AND o.id = i.outlet_id AND o.organization_id = $2";
// Leaves quantity out of the SET list, so a concurrent stock adjustment is not overwritten by an
// older quantity.
constexpr std::string_view kUpdateReorderLevel =
    "UPDATE inventory i SET reorder_level = $3, updated_at = $4 FROM outlets o "
    "WHERE i.id = $1 AND o.id = i.outlet_id AND o.organization_id = $2";

// The list: stock rows of the organization's outlets; the product joins only
// for a search or a category.
constexpr std::string_view kListTableWithProduct =
    "inventory i JOIN outlets o ON o.id = i.outlet_id JOIN products p ON p.id = i.product_id";
// Unique, and served by the unique index on (outlet_id, product_id).
constexpr std::string_view kListOrder = "i.outlet_id, i.product_id";

// A second run always sees a row created before it; a third covers a row
// deleted and created again meanwhile.
constexpr int kAdjustAttempts = 3;

// Looks columns up by bare name, so it serves the plain selects as well as the adjust and set
// statements, whose final SELECT returns the same six names. A column added here must be added to
// kColumns and to the RETURNING and SELECT lists of those two statements. Product and outlet are
// left for the loaders to fill.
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

// Fills each row's product (with its category) in one statement however many
// rows there are.
util::Status LoadProducts(db::Executor& executor, const util::OrganizationScope& scope,
                          std::vector<entities::Inventory>& stock) {
  // With no stock rows there is nothing to attach, so the product query is skipped.
  if (stock.empty()) return util::Ok();
  std::vector<util::Uuid> product_ids;
  for (const entities::Inventory& row : stock) product_ids.push_back(row.product_id);
  util::Result<std::vector<entities::Product>> products =
      SelectProductsByIDs(executor, scope, product_ids);
  if (!products.ok()) return products.error();
  // The map holds pointers into the products vector, which therefore has to stay alive and
  // unmodified until the loop below has finished.
  std::map<util::Uuid, const entities::Product*> by_id;
  for (const entities::Product& product : *products) by_id.emplace(product.id, &product);
  for (entities::Inventory& row : stock) {
    // A row whose product was not returned keeps its product unset and does not fail the load, so
    // callers must allow for a missing product.
    if (const auto found = by_id.find(row.product_id); found != by_id.end()) {
      row.product = *found->second;
    }
  }
  return util::Ok();
}

// Fills each row's outlet from the organization's outlets.
util::Status LoadOutlets(db::Executor& executor, const util::OrganizationScope& scope,
                         std::vector<entities::Inventory>& stock) {
  if (stock.empty()) return util::Ok();
  // Fetches the organization's outlets without narrowing to the ids in the rows, so the same query
  // runs for one row as for many. Rows are then matched in memory, and the pointers in by_id stay
  // valid only while the outlets vector does.
  util::Result<std::vector<entities::Outlet>> outlets =
      SelectOutletsOfOrganization(executor, scope);
  if (!outlets.ok()) return outlets.error();
  std::map<util::Uuid, const entities::Outlet*> by_id;
  for (const entities::Outlet& outlet : *outlets) by_id.emplace(outlet.id, &outlet);
  for (entities::Inventory& row : stock) {
    if (const auto found = by_id.find(row.outlet_id); found != by_id.end()) {
      row.outlet = *found->second;
    }
  }
  return util::Ok();
}

// The outlet's rows a statement selects ($1 outlet, $2 organization), each
// with its product and category.
util::Result<std::vector<entities::Inventory>> SelectWithProducts(
    db::Executor& executor, std::string_view sql, const util::OrganizationScope& scope,
    const util::Uuid& outlet_id) {
  // The statement text must use exactly two parameters in this order, outlet then organization.
  // The three callers pass kSelectByOutlet, kSelectLowStock and kSelectZeroStock, which differ in
  // their conditions only.
  util::Result<db::Rows> rows =
      executor.Exec(sql, {db::P(outlet_id), db::P(scope.organization_id())});
  if (!rows.ok()) return rows.error();
  std::vector<entities::Inventory> stock = db::MapRows(*rows, InventoryFromRow);
  if (util::Status loaded = LoadProducts(executor, scope, stock); !loaded.ok()) {
    return loaded.error();
  }
  return stock;
}

// Inserts one batch of rows; "record not found" when some row's outlet or
// product is not the organization's (the caller's transaction then rolls the
// rows back).
util::Status CreateBatch(db::Executor& tx, const util::OrganizationScope& scope,
                         std::span<entities::Inventory> batch, util::Timestamp now) {
  std::vector<util::Uuid> ids;
  std::vector<util::Uuid> outlet_ids;
  std::vector<util::Uuid> product_ids;
  std::vector<std::int64_t> quantities;
  std::vector<std::int64_t> reorder_levels;
  // Each pass appends one element to all five arrays, so position n in each describes the same
  // row. unnest pairs them by position and would pad a shorter array with NULLs. Ids and
  // timestamps are written to the caller's rows before the statement runs, so they remain set even
  // if it fails.
  for (entities::Inventory& row : batch) {
    if (row.id.IsNil()) row.id = util::Uuid::NewV4();
    row.updated_at = now;
    ids.push_back(row.id);
    outlet_ids.push_back(row.outlet_id);
    product_ids.push_back(row.product_id);
    quantities.push_back(row.quantity);
    reorder_levels.push_back(row.reorder_level);
  }
  util::Result<db::Rows> done = tx.Exec(
      kCreateBatch, {db::P(scope.organization_id()), db::PUuidArray(ids),
                     db::PUuidArray(outlet_ids), db::PUuidArray(product_ids),
                     db::PInt64Array(quantities), db::PInt64Array(reorder_levels), db::P(now)});
  if (!done.ok()) return done.error();
  // The INSERT skips out-of-scope rows silently, so the count is the only sign of them: 100 rows
  // sent with one foreign product give 99 affected. By then the other 99 are already inserted, and
  // only a rollback removes them.
  if (done->affected() != static_cast<std::int64_t>(batch.size())) return util::NotFoundError();
  return util::Ok();
}

// The organization condition is added unconditionally, so an empty filter still lists only the
// caller's stock. The rest are joined with AND; low_stock_only and zero_stock_only together select
// rows that meet both. Category and search refer to alias p, which exists only when TableFor
// chooses the product join.
db::Conditions Where(const util::OrganizationScope& scope, const InventoryFilter& filter) {
  db::Conditions where;
  where.Equals("o.organization_id", db::P(scope.organization_id()));
  if (filter.outlet_id.has_value()) where.Equals("i.outlet_id", db::P(*filter.outlet_id));
  if (filter.product_id.has_value()) where.Equals("i.product_id", db::P(*filter.product_id));
  if (filter.category_id.has_value()) where.Equals("p.category_id", db::P(*filter.category_id));
  if (filter.low_stock_only) where.And("i.quantity <= i.reorder_level");
  if (filter.zero_stock_only) where.And("i.quantity = 0");
  if (filter.search.has_value()) where.ContainsInAny({"p.name", "p.sku"}, *filter.search);
  return where;
}

// Must agree with Where: a filter that adds a condition on p without being tested here would
// produce SQL naming an unknown alias. Listing and counting both use this pair, which keeps the
// total consistent with the rows.
std::string_view TableFor(const InventoryFilter& filter) {
  return filter.search.has_value() || filter.category_id.has_value() ? kListTableWithProduct
                                                                     : kListTable;
}

}  // namespace

// Unlike AdjustQuantity and SetQuantity, the statement has no ON CONFLICT clause, so a second row
// for the same outlet and product violates the unique index and returns an error. The quantity is
// stored as given, without clamping.
util::Status InventoryRepositoryImpl::Create(db::Executor& executor,
                                             const util::OrganizationScope& scope,
                                             entities::Inventory& row) {
  if (row.id.IsNil()) row.id = util::Uuid::NewV4();
  util::Result<db::Rows> rows = db::QueryFirst(
      executor, kCreate,
      {db::P(row.outlet_id), db::P(scope.organization_id()), db::P(row.product_id), db::P(row.id),
       db::P(row.quantity), db::P(row.reorder_level), db::P(clock_->Now())});
  if (!rows.ok()) return rows.error();
  // The single RETURNING column hands back the timestamp as the database stored it, so the
  // caller's entity matches the row. The id was already set before the statement.
  row.updated_at = (*rows)[0].Time("updated_at");
  return util::Ok();
}

// Needs an open transaction: batches are separate statements, so if the third fails, the first two
// have already been inserted and only a rollback undoes them. An empty vector runs no statement
// and succeeds.
util::Status InventoryRepositoryImpl::BulkCreate(db::Executor& tx,
                                                 const util::OrganizationScope& scope,
                                                 std::vector<entities::Inventory>& rows) {
  // Read once before the loop, so rows of different batches share one updated_at.
  const util::Timestamp now = clock_->Now();
  const std::span<entities::Inventory> all(rows);
  for (std::size_t start = 0; start < all.size(); start += kCreateBatchSize) {
    // The last batch takes what is left: with 250 rows and start at 200, min(100, 50) gives 50,
    // which keeps subspan within the vector.
    const std::size_t count = std::min(kCreateBatchSize, all.size() - start);
    if (util::Status created = CreateBatch(tx, scope, all.subspan(start, count), now);
        !created.ok()) {
      return created;
    }
  }
  return util::Ok();
}

util::Status InventoryRepositoryImpl::Delete(db::Executor& executor,
                                             const util::OrganizationScope& scope,
                                             const util::Uuid& id) {
  return db::UpdateOne(executor, kDelete, {db::P(id), db::P(scope.organization_id())});
}

util::Result<entities::Inventory> InventoryRepositoryImpl::GetByID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(executor, kSelectByID, {db::P(id), db::P(scope.organization_id())},
                      InventoryFromRow);
}

// The lock lasts until the transaction ends, so tx must be an open one; run outside a transaction,
// the lock would be released as soon as the statement finished. Pair it with Update in the same
// transaction when the new quantity depends on the old.
util::Result<entities::Inventory> InventoryRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(tx, kSelectByIDForUpdate, {db::P(id), db::P(scope.organization_id())},
                      InventoryFromRow);
}

util::Result<entities::Inventory> InventoryRepositoryImpl::GetWithRelations(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  util::Result<entities::Inventory> row = GetByID(executor, scope, id);
  if (!row.ok()) return row.error();
  // The loaders work on vectors, so the single row is wrapped in one and moved out again at the
  // end. Both loaders change it in place, and a failure in either discards the row instead of
  // returning it half filled.
  std::vector<entities::Inventory> stock = {std::move(*row)};
  if (util::Status loaded = LoadProducts(executor, scope, stock); !loaded.ok()) {
    return loaded.error();
  }
  if (util::Status loaded = LoadOutlets(executor, scope, stock); !loaded.ok()) {
    return loaded.error();
  }
  return std::move(stock.front());
}

util::Result<std::vector<entities::Inventory>> InventoryRepositoryImpl::GetByOutlet(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  return SelectWithProducts(executor, kSelectByOutlet, scope, outlet_id);
}

// Attaches outlets but not products, since the caller already named the one product they share.
util::Result<std::vector<entities::Inventory>> InventoryRepositoryImpl::GetByProduct(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& product_id) {
  util::Result<db::Rows> rows =
      executor.Exec(kSelectByProduct, {db::P(product_id), db::P(scope.organization_id())});
  if (!rows.ok()) return rows.error();
  std::vector<entities::Inventory> stock = db::MapRows(*rows, InventoryFromRow);
  if (util::Status loaded = LoadOutlets(executor, scope, stock); !loaded.ok()) {
    return loaded.error();
  }
  return stock;
}

// Overwrites quantity and reorder level with what the entity holds. If the row was read without a
// lock, an adjustment committed in between is lost: read 10, another writer sells 2, and this
// writes back 10. The entity's updated_at changes even when the statement fails.
util::Status InventoryRepositoryImpl::Update(db::Executor& executor,
                                             const util::OrganizationScope& scope,
                                             entities::Inventory& row) {
  row.updated_at = clock_->Now();
  return db::UpdateOne(executor, kUpdate,
                       {db::P(row.id), db::P(scope.organization_id()), db::P(row.quantity),
                        db::P(row.reorder_level), db::P(row.updated_at)});
}

util::Status InventoryRepositoryImpl::UpdateReorderLevel(db::Executor& executor,
                                                         const util::OrganizationScope& scope,
                                                         const util::Uuid& id,
                                                         std::int64_t reorder_level) {
  return db::UpdateOne(
      executor, kUpdateReorderLevel,
      {db::P(id), db::P(scope.organization_id()), db::P(reorder_level), db::P(clock_->Now())});
}

// Returned rows carry neither product nor outlet, even when the filter joins products. The order
// by outlet and product has no ties, so on unchanged data consecutive pages neither repeat nor
// skip a row.
util::Result<Page<entities::Inventory>> InventoryRepositoryImpl::List(
    db::Executor& executor, const util::OrganizationScope& scope, const InventoryFilter& filter,
    int limit, std::int64_t offset) {
  util::Result<db::ListedRows> listed = db::ListRows(
      executor, TableFor(filter), kColumns, Where(scope, filter), limit, offset, kListOrder);
  if (!listed.ok()) return listed.error();
  return Page<entities::Inventory>{db::MapRows(listed->rows, InventoryFromRow), listed->total};
}

util::Result<std::int64_t> InventoryRepositoryImpl::Count(db::Executor& executor,
                                                          const util::OrganizationScope& scope,
                                                          const InventoryFilter& filter) {
  return db::CountRows(executor, TableFor(filter), Where(scope, filter));
}

// Returns only rows that exist, ordered by product id and not by the order of the argument. A
// product without a stock row at this outlet is absent from the result and nothing is locked for
// it, and an id given twice yields one row. Callers should match by product id, not by position.
util::Result<std::vector<LockedStock>> InventoryRepositoryImpl::LockStockRows(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& outlet_id,
    const std::vector<util::Uuid>& product_ids) {
  util::Result<db::Rows> rows =
      tx.Exec(kLockStockRows,
              {db::P(outlet_id), db::P(scope.organization_id()), db::PUuidArray(product_ids)});
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, LockedStockFromRow);
}

// Adds delta and stops at 0: stock 5 with delta -8 becomes 0 and reports a previous quantity of 5,
// so the change actually applied is -5. With no stock row, one is created holding max(delta, 0)
// and the previous quantity reported is 0; delta -8 thus creates a row of 0.
util::Result<AdjustedStock> InventoryRepositoryImpl::AdjustQuantity(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id,
    const util::Uuid& product_id, std::int64_t delta) {
  // Built once for all attempts. The new id can be reused because another attempt happens only
  // after one that inserted nothing, and it is ignored when an existing row is updated.
  const db::Params params = {db::P(outlet_id),  db::P(scope.organization_id()),
                             db::P(product_id), db::P(util::Uuid::NewV4()),
                             db::P(delta),      db::P(clock_->Now())};
  // Under READ COMMITTED each run takes a fresh snapshot, which is how a repeat sees the row that
  // blocked the one before. Repeating cannot add delta twice, since a run that changed the row
  // returns from the loop.
  for (int attempt = 0; attempt < kAdjustAttempts; ++attempt) {
    util::Result<db::Rows> rows = executor.Exec(kAdjustQuantity, params);
    if (!rows.ok()) return rows.error();
    // The statement's outer SELECT starts from a constant row and left-joins the change, so one
    // row comes back even when nothing was written.
    const db::Row row = (*rows)[0];
    // Has to be tested before the id: an outlet or product outside the organization also leaves
    // the id NULL, and without this check it would be retried and end as a serialization failure.
    if (!row.Bool("in_scope")) return util::NotFoundError();
    if (!row.IsNull("id")) {
      return AdjustedStock{InventoryFromRow(row), row.Int("previous_quantity"),
                           row.Money("product_cost")};
    }
  }
  // Reached when each attempt was in scope but met a row its snapshot could not see. The error
  // kind lets a caller tell this conflict from a missing outlet or product.
  return util::Error("stock row was created and removed during the adjustment",
                     util::ErrorKind::kSerializationFailure);
}

util::Result<std::vector<AdjustedStock>> InventoryRepositoryImpl::BulkAdjustQuantity(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& outlet_id,
    const std::map<util::Uuid, std::int64_t>& deltas) {
  std::vector<AdjustedStock> changes;
  // The map yields product ids in ascending order, without duplicates, so transactions that adjust
  // overlapping sets take their row locks in the same order. Each entry is at least one statement,
  // and a failure leaves earlier adjustments in the transaction for the caller to roll back.
  for (const auto& [product_id, delta] : deltas) {
    util::Result<AdjustedStock> adjusted = AdjustQuantity(tx, scope, outlet_id, product_id, delta);
    if (!adjusted.ok()) return adjusted.error();
    changes.push_back(std::move(*adjusted));
  }
  return changes;
}

// Replaces the quantity whatever it was, storing a negative value as 0. An existing row keeps its
// id and reorder level; a new one gets the generated id and level 0. The old quantity is not
// returned, so a caller that needs the difference must read it under a lock first.
util::Result<entities::Inventory> InventoryRepositoryImpl::SetQuantity(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id,
    const util::Uuid& product_id, std::int64_t quantity) {
  return db::QueryOne(executor, kSetQuantity,
                      {db::P(outlet_id), db::P(scope.organization_id()), db::P(product_id),
                       db::P(util::Uuid::NewV4()), db::P(quantity), db::P(clock_->Now())},
                      InventoryFromRow);
}

util::Result<entities::Inventory> InventoryRepositoryImpl::GetByProductAndOutlet(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& product_id,
    const util::Uuid& outlet_id) {
  return db::QueryOne(executor, kSelectByProductAndOutlet,
                      {db::P(product_id), db::P(outlet_id), db::P(scope.organization_id())},
                      InventoryFromRow);
}

util::Result<std::vector<entities::Inventory>> InventoryRepositoryImpl::GetLowStock(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  return SelectWithProducts(executor, kSelectLowStock, scope, outlet_id);
}

util::Result<std::vector<entities::Inventory>> InventoryRepositoryImpl::GetZeroStock(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  return SelectWithProducts(executor, kSelectZeroStock, scope, outlet_id);
}

util::Result<util::Money> InventoryRepositoryImpl::GetTotalValueByOutlet(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  util::Result<db::Rows> rows =
      executor.Exec(kSelectTotalValue, {db::P(outlet_id), db::P(scope.organization_id())});
  if (!rows.ok()) return rows.error();
  // An aggregate without GROUP BY returns exactly one row, so index 0 exists even for an outlet
  // without stock. An outlet of another organization likewise gives 0, not an error.
  return (*rows)[0].Money("total");
}

}  // namespace repository
