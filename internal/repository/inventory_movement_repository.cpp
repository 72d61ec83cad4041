/*
 * Records stock movements and reads them back, singly, by what caused them, or in pages. A read
 * first selects bare rows of inventory_movements under conditions that begin with the scope's
 * organization, then fills in products, outlets, orders and payments through separate loaders that
 * gather the ids of the whole batch, so the number of statements does not grow with the number of
 * movements. Which relations are filled depends on the method. Both inserts set the organization
 * and created_at themselves and keep an id the caller has already chosen. List and Count build
 * their table and conditions with the same helpers, so the same filter means the same rows to
 * both.
 */
#include "internal/repository/inventory_movement_repository.h"

#include <chrono>
#include <map>
#include <set>
#include <stdexcept>

#include "internal/db/statement.h"
#include "internal/repository/order_repository.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/payment_repository.h"
#include "internal/repository/product_repository.h"

namespace repository {
namespace {

// The "m." prefix is needed once products are joined for a search, because both tables have
// columns such as id and organization_id.
constexpr std::string_view kColumns =
    "m.id, m.organization_id, m.outlet_id, m.item_id, m.item_type, m.movement_type, "
    "m.quantity, m.previous_quantity, m.new_quantity, m.unit_cost, m.total_cost, "
    "m.reference_type, m.reference_id, m.order_id, m.payment_id, m.user_id, m.reason, m.notes, "
    "m.metadata, m.created_at";
// Enough for queries without a search; conditions on "p." columns need the joined form below.
constexpr std::string_view kTable = "inventory_movements m";
// The search names the product; only the organization's products join.
constexpr std::string_view kTableWithProduct =
    "inventory_movements m JOIN products p ON p.id = m.item_id "
    "AND p.organization_id = m.organization_id";
// Newest first, and a stable page order among movements of one instant.
constexpr std::string_view kNewestFirst = "m.created_at DESC, m.id DESC";

// $1 organization; the movements as arrays of one length, $2 ... $20 one
// per column.
constexpr std::string_view kCreateMany =
    "INSERT INTO inventory_movements (id, organization_id, outlet_id, item_id, item_type, "
    "movement_type, quantity, previous_quantity, new_quantity, unit_cost, total_cost, "
    "reference_type, reference_id, order_id, payment_id, user_id, reason, notes, metadata, "
    "created_at) "
    "SELECT m.id, $1, m.outlet_id, m.item_id, m.item_type, m.movement_type, m.quantity, "
    "m.previous_quantity, m.new_quantity, m.unit_cost, m.total_cost, m.reference_type, "
    "m.reference_id, m.order_id, m.payment_id, m.user_id, m.reason, m.notes, m.metadata, "
    "m.created_at "
    "FROM unnest($2::uuid[], $3::uuid[], $4::uuid[], $5::text[], $6::text[], $7::numeric[], "
    "$8::numeric[], $9::numeric[], $10::numeric[], $11::numeric[], $12::text[], $13::uuid[], "
    "$14::uuid[], $15::uuid[], $16::uuid[], $17::text[], $18::text[], $19::jsonb[], "
    "$20::timestamptz[]) "
    "AS m(id, outlet_id, item_id, item_type, movement_type, quantity, previous_quantity, "
    "new_quantity, unit_cost, total_cost, reference_type, reference_id, order_id, payment_id, "
    "user_id, reason, notes, metadata, created_at)";

// For columns that hold a value; nullable ones go through OptQuantity. The number passes through
// whole thousandths, so a stored 2.5 becomes 2500 and no floating point is involved.
util::Quantity ReadQuantity(const db::Row& row, std::string_view column) {
  return util::Quantity::FromThousandths(row.Fixed(column, util::Quantity::kScale));
}

// Keeps "not recorded" apart from a recorded quantity of zero.
std::optional<util::Quantity> OptQuantity(const db::Row& row, std::string_view column) {
  if (row.IsNull(column)) return std::nullopt;
  return ReadQuantity(row, column);
}

// The counterpart of OptQuantity for writing: the value is sent as text, and an absent one as
// NULL.
db::Param POptQuantity(const std::optional<util::Quantity>& quantity) {
  return quantity.has_value() ? db::P(quantity->ToString()) : db::Null();
}

// NULL reads as 0.00, as for amounts.
util::StockCost ReadCost(const db::Row& row, std::string_view column) {
  if (row.IsNull(column)) return util::StockCost();
  // Parsed from the column's text, and Parse answers nothing when the text is not a valid cost.
  const std::optional<util::StockCost> cost = util::StockCost::Parse(row.Text(column));
  // This leaves by exception and not through util::Result, so a caller that checks only ok() does
  // not intercept it.
  if (!cost.has_value()) throw std::logic_error("column is not a cost: " + std::string(column));
  return *cost;
}

// Fills only what the movement's own row holds. The product, outlet, order and payment are left
// for the loaders below, and reference, order and payment ids may be absent.
entities::InventoryMovement FromRow(const db::Row& row) {
  entities::InventoryMovement movement;
  movement.id = row.Uuid("id");
  movement.organization_id = row.Uuid("organization_id");
  movement.outlet_id = row.Uuid("outlet_id");
  movement.item_id = row.Uuid("item_id");
  movement.item_type = row.Text("item_type");
  movement.movement_type = row.Text("movement_type");
  movement.quantity = ReadQuantity(row, "quantity");
  movement.previous_quantity = OptQuantity(row, "previous_quantity");
  movement.new_quantity = OptQuantity(row, "new_quantity");
  movement.unit_cost = row.Money("unit_cost");
  movement.total_cost = ReadCost(row, "total_cost");
  movement.reference_type = row.OptText("reference_type");
  movement.reference_id = row.OptUuid("reference_id");
  movement.order_id = row.OptUuid("order_id");
  movement.payment_id = row.OptUuid("payment_id");
  movement.user_id = row.Uuid("user_id");
  movement.reason = row.OptText("reason");
  movement.notes = row.OptText("notes");
  movement.metadata = row.JsonObject("metadata");
  movement.created_at = row.Time("created_at");
  return movement;
}

// Fills each movement's product (with its category) in one statement however
// many movements there are; a movement of no product of the organization keeps none.
util::Status LoadProducts(db::Executor& executor, const util::OrganizationScope& scope,
                          std::vector<entities::InventoryMovement>& movements) {
  // Without movements there are no ids to ask for, so no statement is run.
  if (movements.empty()) return util::Ok();
  // The set drops repeats: fifty movements of three products ask for three ids.
  std::set<util::Uuid> item_ids;
  for (const entities::InventoryMovement& movement : movements) item_ids.insert(movement.item_id);
  util::Result<std::vector<entities::Product>> products = SelectProductsByIDs(
      executor, scope, std::vector<util::Uuid>(item_ids.begin(), item_ids.end()));
  if (!products.ok()) return products.error();
  // The map points into the products vector, which must therefore stay alive and unchanged until
  // the loop below is done.
  std::map<util::Uuid, const entities::Product*> by_id;
  for (const entities::Product& product : *products) by_id.emplace(product.id, &product);
  for (entities::InventoryMovement& movement : movements) {
    if (const auto found = by_id.find(movement.item_id); found != by_id.end()) {
      // Copies the product, since several movements may share one and the vector ends with this
      // function.
      movement.product = *found->second;
    }
  }
  return util::Ok();
}

// Fills each movement's outlet. Unlike the products, the outlets are not picked by id: one
// statement reads those of the organization and the map selects from them. A movement whose outlet
// is not among them keeps none.
util::Status LoadOutlets(db::Executor& executor, const util::OrganizationScope& scope,
                         std::vector<entities::InventoryMovement>& movements) {
  if (movements.empty()) return util::Ok();
  util::Result<std::vector<entities::Outlet>> outlets =
      SelectOutletsOfOrganization(executor, scope);
  if (!outlets.ok()) return outlets.error();
  // Holds pointers into the outlets vector, with the same lifetime rule as in LoadProducts.
  std::map<util::Uuid, const entities::Outlet*> by_id;
  for (const entities::Outlet& outlet : *outlets) by_id.emplace(outlet.id, &outlet);
  for (entities::InventoryMovement& movement : movements) {
    if (const auto found = by_id.find(movement.outlet_id); found != by_id.end()) {
      movement.outlet = *found->second;
    }
  }
  return util::Ok();
}

// The ids a movement's optional column names, each once.
std::vector<util::Uuid> Named(const std::vector<entities::InventoryMovement>& movements,
                              std::optional<util::Uuid> entities::InventoryMovement::*column) {
  // The member pointer lets one function serve both order_id and payment_id. With ids A, none, B,
  // A the result is A and B, in the set's order.
  std::set<util::Uuid> ids;
  for (const entities::InventoryMovement& movement : movements) {
    if ((movement.*column).has_value()) ids.insert(*(movement.*column));
  }
  return {ids.begin(), ids.end()};
}

// Fills each movement's order and payment with one statement each however
// many movements there are; a movement that names none keeps none.
util::Status LoadOrdersAndPayments(db::Executor& executor, const util::OrganizationScope& scope,
                                   std::vector<entities::InventoryMovement>& movements) {
  // Both id lists are gathered first; an empty one skips its statement, so a batch without orders
  // or payments costs no query at all.
  const std::vector<util::Uuid> order_ids =
      Named(movements, &entities::InventoryMovement::order_id);
  const std::vector<util::Uuid> payment_ids =
      Named(movements, &entities::InventoryMovement::payment_id);
  std::map<util::Uuid, entities::Order> orders;
  if (!order_ids.empty()) {
    util::Result<std::vector<entities::Order>> found =
        SelectOrdersByIDs(executor, scope, order_ids);
    if (!found.ok()) return found.error();
    // The map's pair builds its key before its value, so order.id is copied before the order is
    // moved from.
    for (entities::Order& order : *found) orders.emplace(order.id, std::move(order));
  }
  std::map<util::Uuid, entities::Payment> payments;
  if (!payment_ids.empty()) {
    util::Result<std::vector<entities::Payment>> found =
        SelectPaymentsByIDs(executor, scope, payment_ids);
    if (!found.ok()) return found.error();
    for (entities::Payment& payment : *found) payments.emplace(payment.id, std::move(payment));
  }
  // An id that is present but was not found in the organization leaves the relation unset; it is
  // not treated as an error.
  for (entities::InventoryMovement& movement : movements) {
    if (movement.order_id.has_value()) {
      if (const auto found = orders.find(*movement.order_id); found != orders.end()) {
        // Copied and not moved, because one order can have many movements, and a move would leave
        // an emptied order to the later ones.
        movement.order = found->second;
      }
    }
    if (movement.payment_id.has_value()) {
      if (const auto found = payments.find(*movement.payment_id); found != payments.end()) {
        // Copied for the same reason: movements may share a payment.
        movement.payment = found->second;
      }
    }
  }
  return util::Ok();
}

// The starting point for the conditions of each movement read in this file. The methods add to it,
// so the organization limit is in place before anything the caller asks for.
db::Conditions OfOrganization(const util::OrganizationScope& scope) {
  db::Conditions where;
  where.Equals("m.organization_id", db::P(scope.organization_id()));
  return where;
}

// Turns the filter into conditions on top of the organization; unset fields add nothing. The
// result may name "p.name", so it must be used together with TableFor of the same filter.
db::Conditions Where(const util::OrganizationScope& scope, const InventoryMovementFilter& filter) {
  db::Conditions where = OfOrganization(scope);
  if (filter.outlet_id.has_value()) where.Equals("m.outlet_id", db::P(*filter.outlet_id));
  if (filter.item_id.has_value()) where.Equals("m.item_id", db::P(*filter.item_id));
  if (filter.order_id.has_value()) where.Equals("m.order_id", db::P(*filter.order_id));
  if (filter.payment_id.has_value()) where.Equals("m.payment_id", db::P(*filter.payment_id));
  if (filter.user_id.has_value()) where.Equals("m.user_id", db::P(*filter.user_id));
  if (filter.movement_type.has_value()) {
    where.Equals("m.movement_type", db::P(*filter.movement_type));
  }
  if (filter.reference_type.has_value()) {
    where.Equals("m.reference_type", db::P(*filter.reference_type));
  }
  // Looks in the product's name and in the movement's reason. The alias p exists only in
  // kTableWithProduct, and without that join the statement would fail.
  if (filter.search.has_value()) where.ContainsInAny({"p.name", "m.reason"}, *filter.search);
  // Bind stores the value and returns its placeholder, so the date travels as a parameter and not
  // as SQL text. Both date limits are inclusive: a range from 10:00 to 11:00 contains a movement
  // at exactly 11:00.
  if (filter.date_from.has_value()) {
    where.And("m.created_at >= " + where.Bind(db::P(*filter.date_from)));
  }
  if (filter.date_to.has_value()) {
    where.And("m.created_at <= " + where.Bind(db::P(*filter.date_to)));
  }
  return where;
}

// The product join is an inner one, so a search also leaves out movements whose item is not a
// product of the organization, even when their reason would match. Without a search there is no
// join and those movements are listed.
std::string_view TableFor(const InventoryMovementFilter& filter) {
  return filter.search.has_value() ? kTableWithProduct : kTable;
}

// The SELECT of the movements the conditions match.
std::string SelectMovements(const db::Conditions& where) {
  // Always selects from the plain table, so the conditions given here must not refer to "p.". The
  // caller must pass the params of the same Conditions object, since the placeholders in the text
  // count on their order.
  return "SELECT " + std::string(kColumns) + " FROM " + std::string(kTable) + where.Where();
}

// Every movement the conditions match, newest first, with product.
util::Result<std::vector<entities::InventoryMovement>> SelectWithProducts(
    db::Executor& executor, const util::OrganizationScope& scope, const db::Conditions& where) {
  // No limit is applied: the callers narrow by order, payment or reference and receive all matches
  // at once.
  util::Result<db::Rows> rows = executor.Exec(
      SelectMovements(where) + " ORDER BY " + std::string(kNewestFirst), where.params());
  if (!rows.ok()) return rows.error();
  std::vector<entities::InventoryMovement> movements = db::MapRows(*rows, FromRow);
  // Outlets, orders and payments stay unset in these results.
  if (util::Status loaded = LoadProducts(executor, scope, movements); !loaded.ok()) {
    return loaded.error();
  }
  return movements;
}

}  // namespace

util::Status InventoryMovementRepositoryImpl::Create(db::Executor& executor,
                                                     const util::OrganizationScope& scope,
                                                     entities::InventoryMovement& movement) {
  // An id set by the caller is kept, so it can be known before the row exists; only a nil one is
  // replaced.
  if (movement.id.IsNil()) movement.id = util::Uuid::NewV4();
  movement.organization_id = scope.organization_id();
  // The caller's created_at is overwritten. As this and the id are set before the statement runs,
  // they remain in the entity even if the insert fails.
  movement.created_at = clock_->Now();
  db::InsertStatement insert("inventory_movements");
  // Where SetOrDefault's last argument is true, the column is left to its database default: this
  // applies to a zero unit cost, a zero total cost and empty metadata. The other columns are
  // written as given, with absent optionals as NULL.
  insert.Set("id", db::P(movement.id))
      .Set("organization_id", db::P(movement.organization_id))
      .Set("outlet_id", db::P(movement.outlet_id))
      .Set("item_id", db::P(movement.item_id))
      .Set("item_type", db::P(movement.item_type))
      .Set("movement_type", db::P(movement.movement_type))
      .Set("quantity", db::P(movement.quantity.ToString()))
      .Set("previous_quantity", POptQuantity(movement.previous_quantity))
      .Set("new_quantity", POptQuantity(movement.new_quantity))
      .SetOrDefault("unit_cost", db::PMoney(movement.unit_cost),
                    movement.unit_cost == util::Money())
      .SetOrDefault("total_cost", db::P(movement.total_cost.ToString()),
                    movement.total_cost == util::StockCost())
      .Set("reference_type", db::P(movement.reference_type))
      .Set("reference_id", db::P(movement.reference_id))
      .Set("order_id", db::P(movement.order_id))
      .Set("payment_id", db::P(movement.payment_id))
      .Set("user_id", db::P(movement.user_id))
      .Set("reason", db::P(movement.reason))
      .Set("notes", db::P(movement.notes))
      .SetOrDefault("metadata", db::PJson(movement.metadata), movement.metadata.empty())
      .Set("created_at", db::P(movement.created_at));
  // Read the defaulted columns back so the caller holds the stored row.
  util::Result<db::Rows> done =
      executor.Exec(insert.Sql("unit_cost, total_cost, metadata"), insert.params());
  if (!done.ok()) return done.error();
  // A successful insert of one row returns exactly one row, so index 0 exists once the error check
  // has passed.
  const db::Row row = (*done)[0];
  movement.unit_cost = row.Money("unit_cost");
  movement.total_cost = ReadCost(row, "total_cost");
  movement.metadata = row.JsonObject("metadata");
  return util::Ok();
}

util::Status InventoryMovementRepositoryImpl::CreateMany(
    db::Executor& executor, const util::OrganizationScope& scope,
    std::vector<entities::InventoryMovement>& movements) {
  // Returns before the clock is read or a statement is built, so an empty batch succeeds without
  // touching the database.
  if (movements.empty()) return util::Ok();
  // One list for each of $2 to $20: list 0 becomes $2 and list 18 becomes $20. A new column needs
  // this count, the values below and kCreateMany changed together.
  std::vector<std::vector<db::Param>> columns(19);
  // Read once for the whole batch; the rows' times are counted up from here.
  util::Timestamp stamp = clock_->Now();
  for (entities::InventoryMovement& movement : movements) {
    if (movement.id.IsNil()) movement.id = util::Uuid::NewV4();
    movement.organization_id = scope.organization_id();
    movement.created_at = stamp;
    // Gives each row its own time, one microsecond apart, which is the finest step a timestamptz
    // keeps. Three movements get T, T+1 and T+2, so a newest-first list shows them in reverse
    // batch order instead of ordering them by random ids.
    stamp += std::chrono::microseconds{1};
    // The order must match the unnest arguments in kCreateMany, because position alone ties a
    // value to its column. Unlike in Create, zero costs and empty metadata are written as values
    // here and not left to the column defaults.
    const db::Param values[] = {db::P(movement.id),
                                db::P(movement.outlet_id),
                                db::P(movement.item_id),
                                db::P(movement.item_type),
                                db::P(movement.movement_type),
                                db::P(movement.quantity.ToString()),
                                POptQuantity(movement.previous_quantity),
                                POptQuantity(movement.new_quantity),
                                db::PMoney(movement.unit_cost),
                                db::P(movement.total_cost.ToString()),
                                db::P(movement.reference_type),
                                db::P(movement.reference_id),
                                db::P(movement.order_id),
                                db::P(movement.payment_id),
                                db::P(movement.user_id),
                                db::P(movement.reason),
                                db::P(movement.notes),
                                db::PJson(movement.metadata),
                                db::P(movement.created_at)};
    // Turns rows into columns. Each movement adds one entry to each list, NULLs included, so the
    // arrays stay equally long and entry n of each belongs to movement n; unnest would pad a
    // shorter array with NULLs.
    for (std::size_t column = 0; column < columns.size(); ++column) {
      columns[column].push_back(values[column]);
    }
  }
  // The organization goes first as $1, a single value shared by all rows, and the arrays follow in
  // list order.
  db::Params params = {db::P(scope.organization_id())};
  for (const std::vector<db::Param>& column : columns) params.push_back(db::PArray(column));
  // Being one statement, it stores all of the movements or none. Nothing is read back, and the ids
  // and times set above are already in the caller's vector.
  return db::ExecOnly(executor, kCreateMany, params);
}

util::Result<entities::InventoryMovement> InventoryMovementRepositoryImpl::GetByID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  // An id from another organization matches nothing and ends the same way as an unknown id.
  db::Conditions where = OfOrganization(scope);
  where.Equals("m.id", db::P(id));
  // Returns the bare row without relations; GetWithRelations builds on this.
  return db::QueryOne(executor, SelectMovements(where), where.params(), FromRow);
}

util::Result<entities::InventoryMovement> InventoryMovementRepositoryImpl::GetWithRelations(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  util::Result<entities::InventoryMovement> movement = GetByID(executor, scope, id);
  if (!movement.ok()) return movement.error();
  // The loaders work on a vector, so the single movement is wrapped in one and shares their code
  // with the paged reads.
  std::vector<entities::InventoryMovement> movements = {std::move(*movement)};
  // Each loader fills its own fields, and the first one to fail ends the call, so a partly filled
  // movement is never returned as a success.
  if (util::Status loaded = LoadProducts(executor, scope, movements); !loaded.ok()) {
    return loaded.error();
  }
  if (util::Status loaded = LoadOutlets(executor, scope, movements); !loaded.ok()) {
    return loaded.error();
  }
  if (util::Status loaded = LoadOrdersAndPayments(executor, scope, movements); !loaded.ok()) {
    return loaded.error();
  }
  // The vector always holds its one element here, as the loaders change elements but neither add
  // nor remove any.
  return std::move(movements.front());
}

util::Result<std::vector<entities::InventoryMovement>>
InventoryMovementRepositoryImpl::GetByOrderID(db::Executor& executor,
                                              const util::OrganizationScope& scope,
                                              const util::Uuid& order_id) {
  db::Conditions where = OfOrganization(scope);
  where.Equals("m.order_id", db::P(order_id));
  // Newest first and with products only; an order without movements gives an empty list and not an
  // error.
  return SelectWithProducts(executor, scope, where);
}

util::Result<std::vector<entities::InventoryMovement>>
InventoryMovementRepositoryImpl::GetByPaymentID(db::Executor& executor,
                                                const util::OrganizationScope& scope,
                                                const util::Uuid& payment_id) {
  db::Conditions where = OfOrganization(scope);
  where.Equals("m.payment_id", db::P(payment_id));
  // The same path as GetByOrderID, matched on the payment instead.
  return SelectWithProducts(executor, scope, where);
}

util::Result<std::vector<entities::InventoryMovement>>
InventoryMovementRepositoryImpl::GetByReference(db::Executor& executor,
                                                const util::OrganizationScope& scope,
                                                const std::string& reference_type,
                                                const util::Uuid& reference_id) {
  // Type and id are matched together, so movements that carry the same id under another reference
  // type are left out.
  db::Conditions where = OfOrganization(scope);
  where.Equals("m.reference_type", db::P(reference_type));
  where.Equals("m.reference_id", db::P(reference_id));
  return SelectWithProducts(executor, scope, where);
}

util::Result<Page<entities::InventoryMovement>>
InventoryMovementRepositoryImpl::GetByProductAndOutlet(db::Executor& executor,
                                                       const util::OrganizationScope& scope,
                                                       const util::Uuid& product_id,
                                                       const util::Uuid& outlet_id, int limit,
                                                       std::int64_t offset) {
  // The product is matched through item_id alone; item_type is not part of the condition.
  db::Conditions where = OfOrganization(scope);
  where.Equals("m.item_id", db::P(product_id));
  where.Equals("m.outlet_id", db::P(outlet_id));
  // The plain table is enough, since none of these conditions names a product column. kNewestFirst
  // ends with the id, so movements of equal time keep their place from page to page.
  util::Result<db::ListedRows> listed =
      db::ListRows(executor, kTable, kColumns, where, limit, offset, kNewestFirst);
  if (!listed.ok()) return listed.error();
  std::vector<entities::InventoryMovement> movements = db::MapRows(listed->rows, FromRow);
  if (util::Status loaded = LoadProducts(executor, scope, movements); !loaded.ok()) {
    return loaded.error();
  }
  // Outlets are not loaded by this method: the caller has already named the single outlet, and
  // movement.outlet stays unset.
  if (util::Status loaded = LoadOrdersAndPayments(executor, scope, movements); !loaded.ok()) {
    return loaded.error();
  }
  return Page<entities::InventoryMovement>{std::move(movements), listed->total};
}

util::Result<Page<entities::InventoryMovement>> InventoryMovementRepositoryImpl::List(
    db::Executor& executor, const util::OrganizationScope& scope,
    const InventoryMovementFilter& filter, int limit, std::int64_t offset) {
  // TableFor and Where must receive the same filter, since a search adds both the join and the
  // condition that depends on it.
  util::Result<db::ListedRows> listed = db::ListRows(
      executor, TableFor(filter), kColumns, Where(scope, filter), limit, offset, kNewestFirst);
  if (!listed.ok()) return listed.error();
  std::vector<entities::InventoryMovement> movements = db::MapRows(listed->rows, FromRow);
  // From here on, the work is limited to the movements of this page, so the loaders ask only for
  // the products, orders and payments that the page names.
  if (util::Status loaded = LoadProducts(executor, scope, movements); !loaded.ok()) {
    return loaded.error();
  }
  if (util::Status loaded = LoadOutlets(executor, scope, movements); !loaded.ok()) {
    return loaded.error();
  }
  if (util::Status loaded = LoadOrdersAndPayments(executor, scope, movements); !loaded.ok()) {
    return loaded.error();
  }
  // The total comes from ListRows together with the page's rows; the movements are moved out
  // because the local vector is no longer needed.
  return Page<entities::InventoryMovement>{std::move(movements), listed->total};
}

util::Result<std::int64_t> InventoryMovementRepositoryImpl::Count(
    db::Executor& executor, const util::OrganizationScope& scope,
    const InventoryMovementFilter& filter) {
  // Uses the table and conditions of List, so a search leaves out the same movements here. No rows
  // are mapped and no relations are loaded.
  return db::CountRows(executor, TableFor(filter), Where(scope, filter));
}

}  // namespace repository
