/*
 * Reads and changes rows of "tables" with hand-written SQL, turning each returned row into an
 * entity. The statements take the organization from the scope, so a row of another organization
 * matches nothing. Reads by id, occupying and releasing share one path: run the statement, map the
 * rows, attach the linked orders with a second statement, then take the single row or answer
 * "record not found". List follows the same steps through the shared paging helper. Occupying,
 * releasing and deleting put their status condition in the WHERE clause, so no earlier read is
 * needed to decide whether they may go ahead.
 */
#include "internal/repository/dining_table_repository.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "internal/db/statement.h"
#include "internal/repository/order_repository.h"

namespace repository {
namespace {

// Shared by the SELECTs, the paged list and both RETURNING clauses. FromRow looks its values up by
// these names, so a column it reads has to be listed here too; Create and kUpdate keep lists of
// their own.
constexpr std::string_view kColumns =
    "id, organization_id, outlet_id, table_name, start_time, status, order_id, payment_amount, "
    "position_x, position_y, capacity, is_active, metadata, created_at, updated_at";

// By name; id breaks ties, so paging neither skips nor repeats a row.
constexpr std::string_view kListOrder = "table_name, id";

// Positions are numeric(10,2), like money, but are no amounts.
constexpr int kPositionScale = 2;

std::string SelectTables(std::string_view rest) {
  return "SELECT " + std::string(kColumns) + " FROM tables " + std::string(rest);
}
// Every statement on a single row has the id as $1 and the organization as $2; the callers'
// parameter lists rely on that order.
const std::string kSelectByID = SelectTables("WHERE id = $1 AND organization_id = $2");
const std::string kSelectByIDForUpdate =
    SelectTables("WHERE id = $1 AND organization_id = $2 FOR UPDATE");
// Serves both the available and the occupied list, which differ only in the status passed as $3.
const std::string kSelectActiveOfOutletInStatus = SelectTables(
    "WHERE organization_id = $1 AND outlet_id = $2 AND status = $3 AND is_active = true "
    "ORDER BY table_name, id");
// Counts tables in any status, inactive ones included.
constexpr std::string_view kCountOfOutlet =
    "SELECT COUNT(*) AS count FROM tables WHERE organization_id = $1 AND outlet_id = $2";
// outlet_id and created_at are not in the SET list, so they keep their stored values. Nor is there
// a condition on status: saving a row that was read earlier overwrites an occupation or release
// made in between, unless the caller has held the row since GetByIDForUpdate.
constexpr std::string_view kUpdate =
    "UPDATE tables SET table_name = $3, start_time = $4, status = $5, order_id = $6, "
    "payment_amount = $7, position_x = $8, position_y = $9, capacity = $10, is_active = $11, "
    "metadata = $12, updated_at = $13 WHERE id = $1 AND organization_id = $2";
// IS DISTINCT FROM treats NULL as an ordinary value, so a row whose status is NULL can be deleted.
// With <> the comparison would yield NULL and such a row would never match.
constexpr std::string_view kDeleteUnlessOccupied =
    "DELETE FROM tables WHERE id = $1 AND organization_id = $2 "
    "AND status IS DISTINCT FROM 'occupied'";
// The check and the change are one statement: a second occupation waits for
// the first's row lock, then finds the row occupied and matches nothing. The
// order must be the scope's.
const std::string kOccupy =
    "UPDATE tables SET status = 'occupied', order_id = $3, start_time = $4, updated_at = $5 "
    "WHERE id = $1 AND organization_id = $2 AND status IN ('available', 'cleaning') "
    "AND EXISTS (SELECT 1 FROM orders WHERE id = $3 AND organization_id = $2) "
    "RETURNING " +
    std::string(kColumns);
// A repeated release finds the row already "available" and matches nothing, so it cannot replace
// the amount stored by the first. The returned row has no order_id, as RETURNING shows the row
// after the change.
const std::string kRelease =
    "UPDATE tables SET order_id = NULL, start_time = NULL, status = 'available', "
    "payment_amount = $3, updated_at = $4 "
    "WHERE id = $1 AND organization_id = $2 AND status = 'occupied' RETURNING " +
    std::string(kColumns);

// Rounds to the column's scale before sending, so 12.5 goes out as 12.50; Position makes the
// opposite conversion when a row is read.
db::Param PPosition(double position) {
  return util::FormatFixed(util::DoubleToFixed(position, kPositionScale), kPositionScale);
}

double Position(const db::Row& row, std::string_view column) {
  return util::FixedToDouble(row.Fixed(column, kPositionScale), kPositionScale);
}

// Fills only what the row itself holds. The linked order is left unset here and is added by
// LoadOrders; start_time and order_id may be NULL, hence the optional readers.
entities::DiningTable FromRow(const db::Row& row) {
  entities::DiningTable table;
  table.id = row.Uuid("id");
  table.organization_id = row.Uuid("organization_id");
  table.outlet_id = row.Uuid("outlet_id");
  table.table_name = row.Text("table_name");
  table.start_time = row.OptTime("start_time");
  table.status = row.Text("status");
  table.order_id = row.OptUuid("order_id");
  table.payment_amount = row.Money("payment_amount");
  table.position_x = Position(row, "position_x");
  table.position_y = Position(row, "position_y");
  table.capacity = row.Int("capacity");
  table.is_active = row.Bool("is_active");
  table.metadata = row.JsonObject("metadata");
  table.created_at = row.Time("created_at");
  table.updated_at = row.Time("updated_at");
  return table;
}

// The linked orders of the tables, in one statement; none when no table has one.
util::Status LoadOrders(db::Executor& executor, const util::OrganizationScope& scope,
                        std::vector<entities::DiningTable>& tables) {
  // An order linked by two tables appears here twice. For tables linked to A, nothing and A, the
  // list is A, A; one statement is run, and both tables get their own copy of A.
  std::vector<util::Uuid> ids;
  for (const entities::DiningTable& table : tables) {
    if (table.order_id.has_value()) ids.push_back(*table.order_id);
  }
  if (ids.empty()) return util::Ok();
  util::Result<std::vector<entities::Order>> orders = SelectOrdersByIDs(executor, scope, ids);
  if (!orders.ok()) return orders.error();
  // The pointers refer to elements of orders, so that vector must not grow or go away while the
  // map is in use. The tables receive copies and do not depend on it afterwards.
  std::unordered_map<std::string, entities::Order*> by_id;
  for (entities::Order& order : *orders) by_id.emplace(order.id.ToString(), &order);
  for (entities::DiningTable& table : tables) {
    if (!table.order_id.has_value()) continue;
    const auto found = by_id.find(table.order_id->ToString());
    // An order_id with no match among the loaded orders is no error: the table keeps the id and
    // its order stays unset.
    if (found != by_id.end()) table.order = *found->second;
  }
  return util::Ok();
}

// The scope is used here only to load the orders; sql must carry its own organization condition.
// No rows gives an empty vector, not an error. If the orders cannot be loaded, the whole call
// fails, although sql has already run; for a changing statement such as kOccupy, undoing the
// change is then up to the caller's transaction.
util::Result<std::vector<entities::DiningTable>> SelectTablesWith(
    db::Executor& executor, const util::OrganizationScope& scope, std::string_view sql,
    const db::Params& params, bool with_orders) {
  util::Result<db::Rows> rows = executor.Exec(sql, params);
  if (!rows.ok()) return rows.error();
  std::vector<entities::DiningTable> tables = db::MapRows(*rows, FromRow);
  if (with_orders) {
    if (util::Status loaded = LoadOrders(executor, scope, tables); !loaded.ok()) {
      return loaded.error();
    }
  }
  return tables;
}

// The one row of sql with its order, or "record not found".
util::Result<entities::DiningTable> OneWithOrder(db::Executor& executor,
                                                 const util::OrganizationScope& scope,
                                                 std::string_view sql, const db::Params& params) {
  util::Result<std::vector<entities::DiningTable>> tables =
      SelectTablesWith(executor, scope, sql, params, true);
  if (!tables.ok()) return tables.error();
  if (tables->empty()) return util::NotFoundError();
  // The statements passed in match on id, so there is no second row to be dropped.
  return std::move(tables->front());
}

// The organization condition is added unconditionally; an unset filter field adds nothing.
// is_active set to false is therefore a real condition that lists inactive tables, whereas leaving
// it unset lists both kinds.
db::Conditions Where(const util::OrganizationScope& scope, const TableFilter& filter) {
  db::Conditions where;
  where.Equals("organization_id", db::P(scope.organization_id()));
  if (filter.outlet_id.has_value()) where.Equals("outlet_id", db::P(*filter.outlet_id));
  if (filter.status.has_value()) where.Equals("status", db::P(*filter.status));
  if (filter.is_active.has_value()) where.Equals("is_active", db::P(*filter.is_active));
  if (filter.search.has_value()) where.ContainsInAny({"table_name"}, *filter.search);
  return where;
}

}  // namespace

// The id, organization and times are written into the caller's object before the insert runs, so
// they remain there even when it fails. An organization_id already set by the caller is replaced
// by the scope's.
util::Status TableRepositoryImpl::Create(db::Executor& executor,
                                         const util::OrganizationScope& scope,
                                         entities::DiningTable& table) {
  if (table.id.IsNil()) table.id = util::Uuid::NewV4();
  table.organization_id = scope.organization_id();
  // One clock reading serves both fields, so a new row has equal times.
  table.created_at = table.updated_at = clock_->Now();
  db::InsertStatement insert("tables");
  insert.Set("id", db::P(table.id))
      .Set("organization_id", db::P(table.organization_id))
      .Set("outlet_id", db::P(table.outlet_id))
      .Set("table_name", db::P(table.table_name))
      .Set("start_time", db::P(table.start_time))
      .Set("status", db::P(table.status))
      .Set("order_id", db::P(table.order_id))
      .Set("payment_amount", db::PMoney(table.payment_amount))
      .Set("position_x", PPosition(table.position_x))
      .Set("position_y", PPosition(table.position_y))
      .Set("capacity", db::P(table.capacity))
      .Set("is_active", db::P(table.is_active))
      .Set("metadata", db::PJson(table.metadata))
      .Set("created_at", db::P(table.created_at))
      .Set("updated_at", db::P(table.updated_at));
  return db::ExecOnly(executor, insert.Sql(), insert.params());
}

util::Result<entities::DiningTable> TableRepositoryImpl::GetByID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  return OneWithOrder(executor, scope, kSelectByID, {db::P(id), db::P(scope.organization_id())});
}

util::Result<entities::DiningTable> TableRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) {
  return OneWithOrder(tx, scope, kSelectByIDForUpdate, {db::P(id), db::P(scope.organization_id())});
}

util::Result<std::int64_t> TableRepositoryImpl::CountByOutletID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  return db::QueryCount(executor, kCountOfOutlet,
                        {db::P(scope.organization_id()), db::P(outlet_id)});
}

// The values are positional and must follow $1 to $13 in kUpdate. The organization comes from the
// scope, not from table.organization_id, and the caller's updated_at changes even when the save
// fails.
util::Status TableRepositoryImpl::Update(db::Executor& executor,
                                         const util::OrganizationScope& scope,
                                         entities::DiningTable& table) {
  table.updated_at = clock_->Now();
  return db::UpdateOne(executor, kUpdate,
                       {db::P(table.id), db::P(scope.organization_id()), db::P(table.table_name),
                        db::P(table.start_time), db::P(table.status), db::P(table.order_id),
                        db::PMoney(table.payment_amount), PPosition(table.position_x),
                        PPosition(table.position_y), db::P(table.capacity), db::P(table.is_active),
                        db::PJson(table.metadata), db::P(table.updated_at)});
}

util::Status TableRepositoryImpl::DeleteUnlessOccupied(db::Executor& executor,
                                                       const util::OrganizationScope& scope,
                                                       const util::Uuid& id) {
  return db::UpdateOne(executor, kDeleteUnlessOccupied,
                       {db::P(id), db::P(scope.organization_id())});
}

util::Result<Page<entities::DiningTable>> TableRepositoryImpl::List(
    db::Executor& executor, const util::OrganizationScope& scope, const TableFilter& filter,
    int limit, std::int64_t offset) {
  util::Result<db::ListedRows> listed =
      db::ListRows(executor, "tables", kColumns, Where(scope, filter), limit, offset, kListOrder);
  if (!listed.ok()) return listed.error();
  Page<entities::DiningTable> page{db::MapRows(listed->rows, FromRow), listed->total};
  // Only the rows of this page have their orders loaded, so a page costs one order statement at
  // most, whatever its size.
  if (util::Status loaded = LoadOrders(executor, scope, page.rows); !loaded.ok()) {
    return loaded.error();
  }
  return page;
}

// Orders are not loaded: should an available row still have an order_id, it is returned with the
// id alone.
util::Result<std::vector<entities::DiningTable>> TableRepositoryImpl::GetAvailableTables(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  return SelectTablesWith(
      executor, scope, kSelectActiveOfOutletInStatus,
      {db::P(scope.organization_id()), db::P(outlet_id), db::P(entities::kTableStatusAvailable)},
      false);
}

util::Result<std::vector<entities::DiningTable>> TableRepositoryImpl::GetOccupiedTables(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  return SelectTablesWith(
      executor, scope, kSelectActiveOfOutletInStatus,
      {db::P(scope.organization_id()), db::P(outlet_id), db::P(entities::kTableStatusOccupied)},
      true);
}

// order_id is both the value stored and the one checked by EXISTS. start_time is the caller's,
// while updated_at comes from the clock, so the two may differ.
util::Result<entities::DiningTable> TableRepositoryImpl::OccupyTable(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id,
    const util::Uuid& order_id, util::Timestamp start_time) {
  return OneWithOrder(executor, scope, kOccupy,
                      {db::P(id), db::P(scope.organization_id()), db::P(order_id),
                       db::P(start_time), db::P(clock_->Now())});
}

// payment_amount replaces the stored amount rather than adding to it. As the released row has no
// order_id, LoadOrders returns without running a second statement.
util::Result<entities::DiningTable> TableRepositoryImpl::ReleaseTable(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id,
    util::Money payment_amount) {
  return OneWithOrder(executor, scope, kRelease,
                      {db::P(id), db::P(scope.organization_id()), db::PMoney(payment_amount),
                       db::P(clock_->Now())});
}

}  // namespace repository
