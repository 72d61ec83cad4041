/*
 * Stores and reads order rows in PostgreSQL and hands out the LockedOrder handles that changes to
 * an order work through. Create and GetByIDForUpdate yield a handle. The changing methods take
 * their WHERE ids from it, run one statement, and then bring the handle's row in line with what
 * was stored, so later steps of the same transaction see current values. Reads map rows through
 * one function and, where an answer needs more, attach items, outlets and payments in bulk. Apart
 * from one existence check, the statements on orders name the organization, so a foreign order
 * matches no row. Timestamps come from the injected clock, not from the database.
 */
#include "internal/repository/order_repository.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <map>

#include "internal/db/statement.h"
#include "internal/repository/order_item_repository.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/payment_repository.h"

namespace repository {
namespace {

// Shared by the SELECTs below and by the paged list. FromRow looks values up by these names, so a
// column added to one must be added to the other; the order of the names does not matter.
constexpr std::string_view kColumns =
    "id, organization_id, outlet_id, user_id, customer_id, order_number, table_number, "
    "order_type, status, subtotal, tax_amount, discount_amount, total_amount, total_cost, "
    "payment_status, refund_amount, is_void, is_refund, void_reason, voided_at, voided_by, "
    "refund_reason, refunded_at, refunded_by, metadata, created_at, updated_at";

// Newest first; id breaks ties, so paging neither skips nor repeats a row.
constexpr std::string_view kListOrder = "created_at DESC, id DESC";

// The SELECTs of order rows, built from kColumns.
std::string SelectOrders(std::string_view rest) {
  // kColumns is a compile-time constant, so it is ready before the namespace-level strings below
  // are built from it at program start.
  return "SELECT " + std::string(kColumns) + " FROM orders " + std::string(rest);
}
// The organization stands beside the id in the WHERE clause, so an id of another organization
// looks exactly like an unknown one.
const std::string kSelectByID = SelectOrders("WHERE id = $1 AND organization_id = $2");
// FOR UPDATE keeps the row locked until the transaction ends, so it has to run inside the
// transaction that makes the change; outside one the lock would be gone as soon as the statement
// finished.
const std::string kSelectByIDForUpdate =
    SelectOrders("WHERE id = $1 AND organization_id = $2 FOR UPDATE");
// An order number is looked up within one outlet, since the monthly counters run per outlet and
// two outlets can both reach the same number.
const std::string kSelectByOrderNumber =
    SelectOrders("WHERE organization_id = $1 AND outlet_id = $2 AND order_number = $3");
// Oldest first, the reverse of kListOrder, with id again settling equal timestamps so the order is
// repeatable.
const std::string kSelectOfOutlet =
    SelectOrders("WHERE organization_id = $1 AND outlet_id = $2 ORDER BY created_at, id");
// Has no ORDER BY, so rows come back in no promised order. An id given twice yields one row, and
// an unknown or foreign id yields none.
const std::string kSelectByIDs =
    SelectOrders("WHERE organization_id = $1 AND id = ANY($2::uuid[])");
// Uses the same three conditions as kSelectByOrderNumber, but answers a number instead of a row,
// so absence is a plain 0.
constexpr std::string_view kCountByOrderNumber =
    "SELECT COUNT(*) AS count FROM orders "
    "WHERE organization_id = $1 AND outlet_id = $2 AND order_number = $3";
// The outlet saved must be the organization's too, so an order never moves
// to another organization's outlet. jsonb keeps its own key order, so the
// metadata comes back as stored.
constexpr std::string_view kUpdate =
    "UPDATE orders SET outlet_id = $3, user_id = $4, customer_id = $5, order_number = $6, "
    "table_number = $7, order_type = $8, status = $9, subtotal = $10, tax_amount = $11, "
    "discount_amount = $12, total_amount = $13, total_cost = $14, payment_status = $15, "
    "refund_amount = $16, is_void = $17, is_refund = $18, void_reason = $19, voided_at = $20, "
    "voided_by = $21, refund_reason = $22, refunded_at = $23, refunded_by = $24, metadata = $25, "
    "updated_at = $26 WHERE id = $1 AND organization_id = $2 "
    "AND EXISTS (SELECT 1 FROM outlets WHERE id = $3 AND organization_id = $2) "
    "RETURNING metadata";
// $5 is now, for voided_at and updated_at.
constexpr std::string_view kVoidWithStatus =
    "UPDATE orders SET status = $6, is_void = true, void_reason = $3, voided_at = $5, "
    "voided_by = $4, updated_at = $5 WHERE id = $1 AND organization_id = $2";
// Leaves status out and otherwise keeps the placeholder numbers of kVoidWithStatus, so the two
// argument lists differ only by the trailing $6.
constexpr std::string_view kVoid =
    "UPDATE orders SET is_void = true, void_reason = $3, voided_at = $5, voided_by = $4, "
    "updated_at = $5 WHERE id = $1 AND organization_id = $2";
// Sets the flag and its reason, time and user. refund_amount, status and payment_status stay as
// they are; a caller that wants those changed has to write them separately.
constexpr std::string_view kRefund =
    "UPDATE orders SET is_refund = true, refund_reason = $3, refunded_at = $5, "
    "refunded_by = $4, updated_at = $5 WHERE id = $1 AND organization_id = $2";
// Touches the payment side alone; kMarkFullyPaid is the statement that moves both statuses.
constexpr std::string_view kUpdatePaymentStatus =
    "UPDATE orders SET payment_status = $3, updated_at = $4 "
    "WHERE id = $1 AND organization_id = $2";
// Sets status without the void or refund columns, so moving an order to a cancelled status this
// way does not mark it void.
constexpr std::string_view kUpdateStatus =
    "UPDATE orders SET status = $3, updated_at = $4 WHERE id = $1 AND organization_id = $2";
// Both statuses change in one statement, so no state exists in which the payment is complete and
// the order is not, or the reverse.
constexpr std::string_view kMarkFullyPaid =
    "UPDATE orders SET payment_status = $3, status = $4, updated_at = $5 "
    "WHERE id = $1 AND organization_id = $2";
// Removes the row itself, unlike the void statements, which keep it and flag it.
constexpr std::string_view kDelete = "DELETE FROM orders WHERE id = $1 AND organization_id = $2";
// Deliberately names no organization and therefore selects nothing but a boolean: no column of a
// foreign order leaves the database. EXISTS yields one row whether or not the id is found.
constexpr std::string_view kExistsInAnyOrganization =
    "SELECT EXISTS (SELECT 1 FROM orders WHERE id = $1) AS found";

// $1 organization, $2 outlet, $3 id of a new counter, $4 year, $5 month, $6
// now. The first draw of a month creates the counter at 1; concurrent draws
// meet on the unique (organization, outlet, year, month) index and each
// adds 1 under its row lock. An outlet of another organization selects no
// row, so nothing is drawn. The outlet's tax rate comes back with the
// number, so a creation checks and reads its outlet in this one statement.
constexpr std::string_view kDrawNumber =
    "WITH outlet AS (SELECT id, organization_id, tax_rate FROM outlets "
    "WHERE id = $2 AND organization_id = $1), "
    "drawn AS (INSERT INTO order_sequences (id, organization_id, outlet_id, year, month, "
    "sequence_number, created_at, updated_at) "
    "SELECT $3, organization_id, id, $4, $5, 1, $6, $6 FROM outlet "
    "ON CONFLICT (organization_id, outlet_id, year, month) DO UPDATE "
    "SET sequence_number = order_sequences.sequence_number + 1, "
    "updated_at = EXCLUDED.updated_at "
    "RETURNING sequence_number) "
    "SELECT drawn.sequence_number, outlet.tax_rate FROM drawn, outlet";

// Maps one row by column name and expects the full kColumns list. The Opt readers are for columns
// that may be NULL, such as the customer, the table and the void and refund details. The outlet,
// items and payments are not set here; the loaders below add them.
entities::Order FromRow(const db::Row& row) {
  entities::Order order;
  order.id = row.Uuid("id");
  order.organization_id = row.Uuid("organization_id");
  order.outlet_id = row.Uuid("outlet_id");
  order.user_id = row.Uuid("user_id");
  order.customer_id = row.OptUuid("customer_id");
  order.order_number = row.Text("order_number");
  order.table_number = row.OptText("table_number");
  order.order_type = row.Text("order_type");
  order.status = row.Text("status");
  order.subtotal = row.Money("subtotal");
  order.tax_amount = row.Money("tax_amount");
  order.discount_amount = row.Money("discount_amount");
  order.total_amount = row.Money("total_amount");
  order.total_cost = row.Money("total_cost");
  order.payment_status = row.Text("payment_status");
  order.refund_amount = row.Money("refund_amount");
  order.is_void = row.Bool("is_void");
  order.is_refund = row.Bool("is_refund");
  order.void_reason = row.OptText("void_reason");
  order.voided_at = row.OptTime("voided_at");
  order.voided_by = row.OptUuid("voided_by");
  order.refund_reason = row.OptText("refund_reason");
  order.refunded_at = row.OptTime("refunded_at");
  order.refunded_by = row.OptUuid("refunded_by");
  order.metadata = row.JsonObject("metadata");
  order.created_at = row.Time("created_at");
  order.updated_at = row.Time("updated_at");
  return order;
}

// Runs a query for a single order and maps it with FromRow; errors pass through unchanged to the
// caller.
util::Result<entities::Order> First(db::Executor& executor, std::string_view sql,
                                    const db::Params& params) {
  return db::QueryOne(executor, sql, params, FromRow);
}

// The items of the orders as an answer shows them, each in its order.
util::Status LoadNamedItems(db::Executor& executor, const util::Uuid& organization_id,
                            std::vector<entities::Order>& orders) {
  // An empty page needs no items, so no statement is sent.
  if (orders.empty()) return util::Ok();
  std::vector<util::Uuid> order_ids;
  for (const entities::Order& order : orders) order_ids.push_back(order.id);
  util::Result<std::vector<entities::OrderItem>> items =
      SelectNamedItemsOfOrders(executor, organization_id, order_ids);
  if (!items.ok()) return items.error();
  // The map points into the caller's vector. That holds because nothing adds to or removes from
  // orders while the map is in use; only the order_items inside each order grow.
  std::map<util::Uuid, entities::Order*> by_id;
  for (entities::Order& order : orders) by_id.emplace(order.id, &order);
  for (entities::OrderItem& item : *items) {
    // at() would throw for an order id not in the map, but the query was given exactly these ids.
    // Items are appended in the order they arrive, so each order keeps them sorted by created_at,
    // then id.
    by_id.at(item.order_id)->order_items.push_back(std::move(item));
  }
  return util::Ok();
}

// Fills the outlet, the items and the payments of every order (all of the
// organization) in a fixed number of statements, however many orders there are.
util::Status LoadRelations(db::Executor& executor, const util::Uuid& organization_id,
                           std::vector<entities::Order>& orders) {
  // Without orders there is nothing to attach, so none of the three selects is run.
  if (orders.empty()) return util::Ok();
  std::vector<util::Uuid> order_ids;
  for (const entities::Order& order : orders) order_ids.push_back(order.id);
  // Reads the organization's outlets rather than one per order, so the work in statements does not
  // grow with the page. Nothing is attached until all three selects have succeeded, so a failure
  // leaves the orders as they were.
  util::Result<std::vector<entities::Outlet>> outlets =
      SelectOutletsOfOrganization(executor, util::OrganizationScope(organization_id));
  if (!outlets.ok()) return outlets.error();
  util::Result<std::vector<entities::OrderItem>> items =
      SelectItemsOfOrders(executor, organization_id, order_ids);
  if (!items.ok()) return items.error();
  util::Result<std::vector<entities::Payment>> payments =
      SelectPaymentsOfOrders(executor, organization_id, order_ids);
  if (!payments.ok()) return payments.error();

  // Points into the outlets result, which outlives the map.
  std::map<util::Uuid, const entities::Outlet*> outlets_by_id;
  for (const entities::Outlet& outlet : *outlets) outlets_by_id.emplace(outlet.id, &outlet);
  std::map<util::Uuid, entities::Order*> by_id;
  for (entities::Order& order : orders) {
    by_id.emplace(order.id, &order);
    // The outlet is copied, not moved, because several orders may share it. If it is not among
    // those read, the order's outlet member is simply left untouched.
    if (const auto found = outlets_by_id.find(order.outlet_id); found != outlets_by_id.end()) {
      order.outlet = *found->second;
    }
  }
  // Unlike outlets, each item belongs to one order, so it can be moved out of the result; the
  // arrival order is kept within each order.
  for (entities::OrderItem& item : *items) {
    by_id.at(item.order_id)->order_items.push_back(std::move(item));
  }
  // Payments follow the same path as the items, matched by their order_id.
  for (entities::Payment& payment : *payments) {
    by_id.at(payment.order_id)->payments.push_back(std::move(payment));
  }
  return util::Ok();
}

// Turns a filter into the conditions shared by List and Count. The organization is added
// unconditionally, so an empty filter still means one organization's orders; each optional field
// that is set narrows the result further, as the conditions are joined with AND.
db::Conditions Where(const OrderFilter& filter) {
  db::Conditions where;
  where.Equals("organization_id", db::P(filter.scope.organization_id()));
  if (filter.outlet_id.has_value()) where.Equals("outlet_id", db::P(*filter.outlet_id));
  if (filter.user_id.has_value()) where.Equals("user_id", db::P(*filter.user_id));
  if (filter.customer_id.has_value()) where.Equals("customer_id", db::P(*filter.customer_id));
  if (filter.order_type.has_value()) where.Equals("order_type", db::P(*filter.order_type));
  if (filter.status.has_value()) where.Equals("status", db::P(*filter.status));
  if (filter.payment_status.has_value()) {
    where.Equals("payment_status", db::P(*filter.payment_status));
  }
  // The option is tested, not the boolean inside it: unset means both kinds, while a set false
  // asks for orders that are not void.
  if (filter.is_void.has_value()) where.Equals("is_void", db::P(*filter.is_void));
  if (filter.is_refund.has_value()) where.Equals("is_refund", db::P(*filter.is_refund));
  // Both date bounds are inclusive, and each can be given alone. Bind adds the value as a
  // parameter and returns its placeholder, so the date never becomes part of the SQL text.
  if (filter.date_from.has_value()) {
    where.And("created_at >= " + where.Bind(db::P(*filter.date_from)));
  }
  if (filter.date_to.has_value()) where.And("created_at <= " + where.Bind(db::P(*filter.date_to)));
  // The search text is matched against the order number alone.
  if (filter.search.has_value()) where.ContainsInAny({"order_number"}, *filter.search);
  return where;
}

// The calendar year and month of an instant in the server's local time zone.
std::tm LocalCalendar(util::Timestamp at) {
  // floor rounds towards the past, also for instants before 1970, where a plain cast would round
  // towards zero and could land in the next second.
  const std::time_t seconds =
      std::chrono::floor<std::chrono::seconds>(at).time_since_epoch().count();
  std::tm local{};
  // localtime_r fills the caller's own struct, whereas localtime shares one static buffer between
  // threads.
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace

// Pads the year to four digits, the month to two and the sequence to six: 2024, 3 and 42 give
// "ORD/202403/000042". The widths are minimums, so sequence 1234567 is printed in full with seven
// digits and is not cut; text sorting then no longer follows the sequence.
std::string FormatOrderNumber(int year, int month, std::int64_t sequence) {
  // 48 bytes hold the longest text these types can give: 4 for "ORD/", 11 for each int, 1 for the
  // slash, 20 for the 64-bit number and 1 for the terminator.
  char text[48];
  std::snprintf(text, sizeof text, "ORD/%04d%02d/%06" PRId64, year, month, sequence);
  return text;
}

// Reads the outlet's orders oldest first and gives them their outlet, items and payments. There is
// no limit, so the whole history of the outlet is held in memory at once.
util::Result<std::vector<entities::Order>> SelectOrdersOfOutlet(db::Executor& executor,
                                                                const util::Uuid& organization_id,
                                                                const util::Uuid& outlet_id) {
  util::Result<db::Rows> rows =
      executor.Exec(kSelectOfOutlet, {db::P(organization_id), db::P(outlet_id)});
  if (!rows.ok()) return rows.error();
  std::vector<entities::Order> orders = db::MapRows(*rows, FromRow);
  if (util::Status loaded = LoadRelations(executor, organization_id, orders); !loaded.ok()) {
    return loaded.error();
  }
  return orders;
}

// Returns the bare rows, without relations. The result may be shorter than ids and in another
// order, so callers should match by id, not by position.
util::Result<std::vector<entities::Order>> SelectOrdersByIDs(db::Executor& executor,
                                                             const util::OrganizationScope& scope,
                                                             const std::vector<util::Uuid>& ids) {
  util::Result<db::Rows> rows =
      executor.Exec(kSelectByIDs, {db::P(scope.organization_id()), db::PUuidArray(ids)});
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

// Takes the order by value, fills in what is absent, inserts it and returns it as a handle. The
// caller's own copy keeps its old id, number and timestamps; the stored values are those in the
// handle.
util::Result<LockedOrder> OrderRepositoryImpl::Create(db::Executor& tx, entities::Order order) {
  // A caller may choose the id beforehand; only a nil one is replaced.
  if (order.id.IsNil()) order.id = util::Uuid::NewV4();
  // One reading of the clock serves both columns, so a new order has equal created_at and
  // updated_at. Values set by the caller are overwritten.
  order.created_at = order.updated_at = clock_->Now();
  // Fallback for callers that did not draw a number: the Unix seconds of created_at, so 1700000000
  // gives "ORD/1700000000". It has no month part and does not advance the monthly counter.
  if (order.order_number.empty()) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(order.created_at);
    order.order_number = "ORD/" + std::to_string(seconds.time_since_epoch().count());
  }
  // For status, payment_status and metadata an empty value selects the column's default instead of
  // storing the empty value. The other columns are written as given.
  db::InsertStatement insert("orders");
  insert.Set("id", db::P(order.id))
      .Set("organization_id", db::P(order.organization_id))
      .Set("outlet_id", db::P(order.outlet_id))
      .Set("user_id", db::P(order.user_id))
      .Set("customer_id", db::P(order.customer_id))
      .Set("order_number", db::P(order.order_number))
      .Set("table_number", db::P(order.table_number))
      .Set("order_type", db::P(order.order_type))
      .SetOrDefault("status", db::P(order.status), order.status.empty())
      .Set("subtotal", db::PMoney(order.subtotal))
      .Set("tax_amount", db::PMoney(order.tax_amount))
      .Set("discount_amount", db::PMoney(order.discount_amount))
      .Set("total_amount", db::PMoney(order.total_amount))
      .Set("total_cost", db::PMoney(order.total_cost))
      .SetOrDefault("payment_status", db::P(order.payment_status), order.payment_status.empty())
      .Set("refund_amount", db::PMoney(order.refund_amount))
      .Set("is_void", db::P(order.is_void))
      .Set("is_refund", db::P(order.is_refund))
      .Set("void_reason", db::P(order.void_reason))
      .Set("voided_at", db::P(order.voided_at))
      .Set("voided_by", db::P(order.voided_by))
      .Set("refund_reason", db::P(order.refund_reason))
      .Set("refunded_at", db::P(order.refunded_at))
      .Set("refunded_by", db::P(order.refunded_by))
      .SetOrDefault("metadata", db::PJson(order.metadata), order.metadata.empty())
      .Set("created_at", db::P(order.created_at))
      .Set("updated_at", db::P(order.updated_at));
  // Read the defaulted columns back so the handle holds the stored row.
  util::Result<db::Rows> done =
      tx.Exec(insert.Sql("status, payment_status, metadata"), insert.params());
  if (!done.ok()) return done.error();
  // An INSERT of a single row either fails, which was handled above, or returns that row, so index
  // 0 exists.
  const db::Row row = (*done)[0];
  order.status = row.Text("status");
  order.payment_status = row.Text("payment_status");
  order.metadata = row.JsonObject("metadata");
  // No lock statement is needed: until this transaction commits, no other one can see the new row,
  // so it counts as locked.
  return Locked(std::move(order));
}

// Plain read without a lock. Its values may be out of date by the time they are used, so changes
// start from GetByIDForUpdate instead.
util::Result<entities::Order> OrderRepositoryImpl::GetByID(db::Executor& executor,
                                                           const util::OrganizationScope& scope,
                                                           const util::Uuid& id) {
  return First(executor, kSelectByID, {db::P(id), db::P(scope.organization_id())});
}

// Waits while another transaction holds the row and then reads its current values. The handle is
// built only after the locking SELECT succeeded, so holding one stands for holding the lock.
util::Result<LockedOrder> OrderRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) {
  util::Result<entities::Order> row =
      First(tx, kSelectByIDForUpdate, {db::P(id), db::P(scope.organization_id())});
  if (!row.ok()) return row.error();
  return Locked(std::move(*row));
}

// The loader works on a vector, so the single order is wrapped in one and moved out again; list
// and single reads thus share the same loading code.
util::Result<entities::Order> OrderRepositoryImpl::GetWithRelations(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  util::Result<entities::Order> order = GetByID(executor, scope, id);
  if (!order.ok()) return order.error();
  std::vector<entities::Order> orders = {std::move(*order)};
  if (util::Status loaded = LoadRelations(executor, scope.organization_id(), orders);
      !loaded.ok()) {
    return loaded.error();
  }
  return std::move(orders.front());
}

// Lighter than GetWithRelations: it attaches the items with product and variant names, and neither
// outlet nor payments.
util::Result<entities::Order> OrderRepositoryImpl::GetForAnswer(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  util::Result<entities::Order> order = GetByID(executor, scope, id);
  if (!order.ok()) return order.error();
  std::vector<entities::Order> orders = {std::move(*order)};
  if (util::Status loaded = LoadNamedItems(executor, scope.organization_id(), orders);
      !loaded.ok()) {
    return loaded.error();
  }
  return std::move(orders.front());
}

// Writes the whole row held by the handle, so the caller edits locked.row() first. The id and
// organization come from the handle itself and are not among the columns set.
util::Status OrderRepositoryImpl::Update(db::Executor& tx, LockedOrder& locked) {
  entities::Order& order = locked.row();
  order.updated_at = clock_->Now();
  // The values must stay in the order of $1 to $26 in kUpdate: id, organization, then the SET
  // list. Neighbours of the same type, such as the money amounts, would swap silently if
  // reordered.
  util::Result<db::Rows> rows = db::QueryFirst(tx, kUpdate,
                                               {db::P(locked.id()),
                                                db::P(locked.scope().organization_id()),
                                                db::P(order.outlet_id),
                                                db::P(order.user_id),
                                                db::P(order.customer_id),
                                                db::P(order.order_number),
                                                db::P(order.table_number),
                                                db::P(order.order_type),
                                                db::P(order.status),
                                                db::PMoney(order.subtotal),
                                                db::PMoney(order.tax_amount),
                                                db::PMoney(order.discount_amount),
                                                db::PMoney(order.total_amount),
                                                db::PMoney(order.total_cost),
                                                db::P(order.payment_status),
                                                db::PMoney(order.refund_amount),
                                                db::P(order.is_void),
                                                db::P(order.is_refund),
                                                db::P(order.void_reason),
                                                db::P(order.voided_at),
                                                db::P(order.voided_by),
                                                db::P(order.refund_reason),
                                                db::P(order.refunded_at),
                                                db::P(order.refunded_by),
                                                db::PJson(order.metadata),
                                                db::P(order.updated_at)});
  if (!rows.ok()) return rows.error();
  // Takes over the metadata as jsonb returns it. Index 0 relies on QueryFirst reporting an error
  // when no row was updated, which is the case for an outlet of another organization.
  order.metadata = (*rows)[0].JsonObject("metadata");
  return util::Ok();
}

// Answers one page together with the total reported for the filter, so the page can be empty while
// the total is not, as when offset lies past the end.
util::Result<Page<entities::Order>> OrderRepositoryImpl::List(db::Executor& executor,
                                                              const OrderFilter& filter, int limit,
                                                              std::int64_t offset) {
  util::Result<db::ListedRows> listed =
      db::ListRows(executor, "orders", kColumns, Where(filter), limit, offset, kListOrder);
  if (!listed.ok()) return listed.error();
  std::vector<entities::Order> orders = db::MapRows(listed->rows, FromRow);
  // The items of the whole page are loaded together, not order by order.
  if (util::Status loaded = LoadNamedItems(executor, filter.scope.organization_id(), orders);
      !loaded.ok()) {
    return loaded.error();
  }
  return Page<entities::Order>{std::move(orders), listed->total};
}

// Uses the same Where as List, so the same filter selects the same orders in both.
util::Result<std::int64_t> OrderRepositoryImpl::Count(db::Executor& executor,
                                                      const OrderFilter& filter) {
  return db::CountRows(executor, "orders", Where(filter));
}

// Draws the next number for the outlet in the current month. Inside a transaction the counter row
// stays locked until it ends, so other draws for that outlet and month wait, and a rollback gives
// the number back.
util::Result<DrawnNumber> OrderRepositoryImpl::GetNextOrderNumber(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  // The clock is read once, so the month in the number and the counter's timestamps cannot fall on
  // different sides of midnight.
  const util::Timestamp now = clock_->Now();
  const std::tm local = LocalCalendar(now);
  // std::tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3.
  const int year = local.tm_year + 1900;
  const int month = local.tm_mon + 1;
  // The fresh UUID is used only when the month's counter is created; on a conflict the existing
  // row keeps its id.
  return db::QueryOne(executor, kDrawNumber,
                      {db::P(scope.organization_id()), db::P(outlet_id), db::P(util::Uuid::NewV4()),
                       db::P(year), db::P(month), db::P(now)},
                      [&](const db::Row& row) {
                        // The number is formatted from the same year and month that chose the
                        // counter, so text and sequence belong together.
                        return DrawnNumber{
                            FormatOrderNumber(year, month, row.Int("sequence_number")),
                            row.Rate("tax_rate")};
                      });
}

// Voids the order and sets a status chosen by the caller in one statement. The order's items are
// not touched here; voiding lines is the item repository's part.
util::Status OrderRepositoryImpl::VoidOrderWithStatus(db::Executor& tx, LockedOrder& order,
                                                      const std::string& status,
                                                      const std::string& reason,
                                                      const util::Uuid& user_id) {
  const util::Timestamp now = clock_->Now();
  util::Status done = db::UpdateOne(tx, kVoidWithStatus,
                                    {db::P(order.id()), db::P(order.scope().organization_id()),
                                     db::P(reason), db::P(user_id), db::P(now), db::P(status)});
  // The handle is changed only after the statement succeeded, so after a failure it still shows
  // the values from before. The other changes below keep the same order.
  if (!done.ok()) return done;
  // Repeats the SET list of kVoidWithStatus with the same instant that was stored. A column added
  // to that statement needs its line here, or a later Update through this handle would write the
  // old value back.
  order.row().status = status;
  order.row().is_void = true;
  order.row().void_reason = reason;
  order.row().voided_at = now;
  order.row().voided_by = user_id;
  order.row().updated_at = now;
  return done;
}

// Variant for orders whose status is to stay: the row is flagged void while status keeps its
// value, in the database and in the handle.
util::Status OrderRepositoryImpl::VoidOrder(db::Executor& tx, LockedOrder& order,
                                            const std::string& reason, const util::Uuid& user_id) {
  const util::Timestamp now = clock_->Now();
  util::Status done = db::UpdateOne(tx, kVoid,
                                    {db::P(order.id()), db::P(order.scope().organization_id()),
                                     db::P(reason), db::P(user_id), db::P(now)});
  if (!done.ok()) return done;
  order.row().is_void = true;
  order.row().void_reason = reason;
  order.row().voided_at = now;
  order.row().voided_by = user_id;
  order.row().updated_at = now;
  return done;
}

// Marks the order as refunded and records why, when and by whom; the refunded amount is not
// computed or changed.
util::Status OrderRepositoryImpl::RefundOrder(db::Executor& tx, LockedOrder& order,
                                              const std::string& reason,
                                              const util::Uuid& user_id) {
  const util::Timestamp now = clock_->Now();
  util::Status done = db::UpdateOne(tx, kRefund,
                                    {db::P(order.id()), db::P(order.scope().organization_id()),
                                     db::P(reason), db::P(user_id), db::P(now)});
  if (!done.ok()) return done;
  order.row().is_refund = true;
  order.row().refund_reason = reason;
  order.row().refunded_at = now;
  order.row().refunded_by = user_id;
  order.row().updated_at = now;
  return done;
}

// Stores the given text without checking it against known statuses, so the caller decides which
// transitions are allowed.
util::Status OrderRepositoryImpl::UpdatePaymentStatus(db::Executor& tx, LockedOrder& order,
                                                      const std::string& payment_status) {
  const util::Timestamp now = clock_->Now();
  util::Status done = db::UpdateOne(tx, kUpdatePaymentStatus,
                                    {db::P(order.id()), db::P(order.scope().organization_id()),
                                     db::P(payment_status), db::P(now)});
  if (!done.ok()) return done;
  order.row().payment_status = payment_status;
  order.row().updated_at = now;
  return done;
}

// Like UpdatePaymentStatus for the order's own status: no check of the transition from the present
// value takes place here.
util::Status OrderRepositoryImpl::UpdateStatus(db::Executor& tx, LockedOrder& order,
                                               const std::string& status) {
  const util::Timestamp now = clock_->Now();
  util::Status done = db::UpdateOne(
      tx, kUpdateStatus,
      {db::P(order.id()), db::P(order.scope().organization_id()), db::P(status), db::P(now)});
  if (!done.ok()) return done;
  order.row().status = status;
  order.row().updated_at = now;
  return done;
}

// Sets both statuses to completed without comparing payments with the total; the caller must have
// established under the lock that the order is paid.
util::Status OrderRepositoryImpl::MarkFullyPaid(db::Executor& tx, LockedOrder& order) {
  const util::Timestamp now = clock_->Now();
  const std::string payment_status(entities::kPaymentStatusCompleted);
  const std::string status(entities::kOrderStatusCompleted);
  util::Status done = db::UpdateOne(tx, kMarkFullyPaid,
                                    {db::P(order.id()), db::P(order.scope().organization_id()),
                                     db::P(payment_status), db::P(status), db::P(now)});
  if (!done.ok()) return done;
  order.row().payment_status = payment_status;
  order.row().status = status;
  order.row().updated_at = now;
  return done;
}

// The number has to match exactly, unlike the search in List, which looks for text contained in
// it.
util::Result<entities::Order> OrderRepositoryImpl::GetByOrderNumber(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id,
    const std::string& order_number) {
  return First(executor, kSelectByOrderNumber,
               {db::P(scope.organization_id()), db::P(outlet_id), db::P(order_number)});
}

// Answers for this moment only and takes no lock, so another transaction can still store the same
// number afterwards.
util::Result<bool> OrderRepositoryImpl::ExistsByOrderNumber(db::Executor& executor,
                                                            const util::OrganizationScope& scope,
                                                            const util::Uuid& outlet_id,
                                                            const std::string& order_number) {
  util::Result<std::int64_t> count =
      db::QueryCount(executor, kCountByOrderNumber,
                     {db::P(scope.organization_id()), db::P(outlet_id), db::P(order_number)});
  if (!count.ok()) return count.error();
  return *count > 0;
}

// Takes the handle by value, so a caller can move it in and is left without one for a row that no
// longer exists.
util::Status OrderRepositoryImpl::Delete(db::Executor& tx, LockedOrder order) {
  return db::UpdateOne(tx, kDelete, {db::P(order.id()), db::P(order.scope().organization_id())});
}

// Tells whether the id is in use at all, for callers that must distinguish an unknown order from
// one of another organization.
util::Result<bool> OrderRepositoryImpl::ExistsInAnyOrganization(db::Executor& executor,
                                                                const util::Uuid& id) {
  return db::QueryOne(executor, kExistsInAnyOrganization, {db::P(id)},
                      [](const db::Row& row) { return row.Bool("found"); });
}

}  // namespace repository
