/*
 * Stores and reads customer rows, and keeps track of which customer is an organization's default.
 * Plain reads and writes run one operation on the caller's executor, bound to the scope's
 * organization id. SetAsDefault and CreateDefaultCustomer instead open their own transaction and
 * first take a lock per organization, so that two changes of the default cannot interleave. Update
 * leaves the default mark alone. Whole rows are selected with kColumns and turned into entities by
 * FromRow.
 */
#include "internal/repository/customer_repository.h"

#include <string>

#include "internal/db/statement.h"

namespace repository {
namespace {

// The order counts for kInsert, whose placeholders follow it by position: is_default is seventh
// and so takes $7. Adding a column means changing the VALUES list, Create's parameters and FromRow
// as well.
constexpr std::string_view kColumns =
    "id, organization_id, name, email, phone, address, is_default, is_active, metadata, "
    "created_at, updated_at";

// The statements that read or answer whole rows, built from kColumns.
std::string SelectCustomers(std::string_view rest) {
  return "SELECT " + std::string(kColumns) + " FROM customers " + std::string(rest);
}
const std::string kInsert = "INSERT INTO customers (" + std::string(kColumns) +
                            ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)";
const std::string kSelectByID = SelectCustomers("WHERE id = $1 AND organization_id = $2");
const std::string kSelectByIDForUpdate =
    SelectCustomers("WHERE id = $1 AND organization_id = $2 FOR UPDATE");
// Expects at most one marked row per organization, which the clear-then-mark order in SetAsDefault
// keeps up. is_active plays no part, so an inactive customer can be the default.
const std::string kSelectDefault = SelectCustomers("WHERE organization_id = $1 AND is_default");

// is_default is left out, so saving a customer read earlier cannot bring back a mark that has
// since moved. metadata and created_at are not written either.
constexpr std::string_view kUpdate =
    "UPDATE customers SET name = $3, email = $4, phone = $5, address = $6, is_active = $7, "
    "updated_at = $8 WHERE id = $1 AND organization_id = $2";
constexpr std::string_view kDelete = "DELETE FROM customers WHERE id = $1 AND organization_id = $2";

// Every change of an organization's default takes this lock first, for the
// rest of its transaction. A row lock could not do it: while an organization
// has no default there is no row to lock, and a waiter's statement would not
// see the default another transaction set meanwhile.
constexpr std::string_view kLockDefaultChanges =
    "SELECT pg_advisory_xact_lock(hashtextextended('customers.is_default ' || $1::text, 0))";
// Skips the customer about to be marked, so updated_at here changes only on a row that really
// loses the mark.
constexpr std::string_view kClearDefault =
    "UPDATE customers SET is_default = false, updated_at = $3 "
    "WHERE organization_id = $1 AND is_default AND id <> $2";
// Takes its parameters in the same order as kClearDefault (organization, customer, time), so one
// list serves both; note that the id is $2 here, not $1. RETURNING answers the marked row without
// a second read.
const std::string kMarkDefault =
    "UPDATE customers SET is_default = true, updated_at = $3 "
    "WHERE id = $2 AND organization_id = $1 RETURNING " +
    std::string(kColumns);

entities::Customer FromRow(const db::Row& row) {
  entities::Customer customer;
  customer.id = row.Uuid("id");
  customer.organization_id = row.Uuid("organization_id");
  customer.name = row.Text("name");
  customer.email = row.OptText("email");
  customer.phone = row.OptText("phone");
  customer.address = row.OptText("address");
  customer.is_default = row.Bool("is_default");
  customer.is_active = row.Bool("is_active");
  customer.metadata = row.JsonObject("metadata");
  customer.created_at = row.Time("created_at");
  customer.updated_at = row.Time("updated_at");
  return customer;
}

// The optionals are tested for being set, not for their value: is_active = false lists the
// inactive customers, while nullopt lists both kinds.
db::Conditions Where(const util::OrganizationScope& scope, const CustomerFilter& filter) {
  db::Conditions where;
  where.Equals("organization_id", db::P(scope.organization_id()));
  if (filter.search.has_value()) where.ContainsInAny({"name", "email", "phone"}, *filter.search);
  if (filter.is_active.has_value()) where.Equals("is_active", db::P(*filter.is_active));
  if (filter.is_default.has_value()) where.Equals("is_default", db::P(*filter.is_default));
  return where;
}

// A column name cannot be bound as a parameter, so the sort field is turned into one of these
// fixed names and no text from the caller enters the ORDER BY.
std::string_view SortColumn(CustomerSortField field) {
  switch (field) {
    case CustomerSortField::kName:
      return "name";
    case CustomerSortField::kEmail:
      return "email";
    case CustomerSortField::kCreatedAt:
      return "created_at";
    case CustomerSortField::kUpdatedAt:
      return "updated_at";
  }
  // Reached only by a value outside the cases above. The switch has no default label, so compilers
  // can warn when a new field lacks a case.
  return "created_at";
}

// Ends with the id, so paging neither skips nor repeats customers that tie.
std::string OrderBy(const CustomerFilter& filter) {
  // Without a sort field the newest come first, and filter.descending is ignored.
  if (!filter.sort_by.has_value()) return "created_at DESC, id DESC";
  // The id runs the same way as the column: kName with descending set gives "name DESC, id DESC".
  const std::string direction = filter.descending ? " DESC" : " ASC";
  return std::string(SortColumn(*filter.sort_by)) + direction + ", id" + direction;
}

}  // namespace

// Writes is_default as given and takes no lock itself; CreateDefaultCustomer calls it with the
// lock already held. The id, organization and times are set on the caller's object before the
// insert.
util::Status CustomerRepositoryImpl::Create(db::Executor& executor,
                                            const util::OrganizationScope& scope,
                                            entities::Customer& customer) {
  if (customer.id.IsNil()) customer.id = util::Uuid::NewV4();
  customer.organization_id = scope.organization_id();
  customer.created_at = customer.updated_at = clock_->Now();
  return db::ExecOnly(
      executor, kInsert,
      {db::P(customer.id), db::P(customer.organization_id), db::P(customer.name),
       db::P(customer.email), db::P(customer.phone), db::P(customer.address),
       db::P(customer.is_default), db::P(customer.is_active), db::PJson(customer.metadata),
       db::P(customer.created_at), db::P(customer.updated_at)});
}

util::Result<entities::Customer> CustomerRepositoryImpl::GetByID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(executor, kSelectByID, {db::P(id), db::P(scope.organization_id())}, FromRow);
}

// Keeps the row locked until tx ends. Use it before Update in the same transaction, so that no
// other change to the fields Update rewrites gets lost in between.
util::Result<entities::Customer> CustomerRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(tx, kSelectByIDForUpdate, {db::P(id), db::P(scope.organization_id())},
                      FromRow);
}

// Having no default is reported as a not-found error, which CreateDefaultCustomer tells apart from
// a real failure.
util::Result<entities::Customer> CustomerRepositoryImpl::GetDefaultCustomer(
    db::Executor& executor, const util::OrganizationScope& scope) {
  return db::QueryOne(executor, kSelectDefault, {db::P(scope.organization_id())}, FromRow);
}

// The total is handed on from the listing beside the page's rows, each mapped by FromRow.
util::Result<Page<entities::Customer>> CustomerRepositoryImpl::List(
    db::Executor& executor, const util::OrganizationScope& scope, const CustomerFilter& filter,
    int limit, std::int64_t offset) {
  util::Result<db::ListedRows> listed = db::ListRows(
      executor, "customers", kColumns, Where(scope, filter), limit, offset, OrderBy(filter));
  if (!listed.ok()) return listed.error();
  return Page<entities::Customer>{db::MapRows(listed->rows, FromRow), listed->total};
}

// Sets updated_at on the caller's object before the statement runs, so it is changed even if the
// save fails.
util::Status CustomerRepositoryImpl::Update(db::Executor& executor,
                                            const util::OrganizationScope& scope,
                                            entities::Customer& customer) {
  customer.updated_at = clock_->Now();
  return db::UpdateOne(executor, kUpdate,
                       {db::P(customer.id), db::P(scope.organization_id()), db::P(customer.name),
                        db::P(customer.email), db::P(customer.phone), db::P(customer.address),
                        db::P(customer.is_active), db::P(customer.updated_at)});
}

// Makes no exception for the default customer; deleting it leaves the organization without one
// until a default is set or created again.
util::Status CustomerRepositoryImpl::Delete(db::Executor& executor,
                                            const util::OrganizationScope& scope,
                                            const util::Uuid& id) {
  return db::UpdateOne(executor, kDelete, {db::P(id), db::P(scope.organization_id())});
}

// Runs lock, clear and mark in that order in one transaction, so other transactions see either the
// old default or the new one, never both or neither.
util::Result<entities::Customer> CustomerRepositoryImpl::SetAsDefault(
    db::Transactor& transactor, const util::OrganizationScope& scope,
    const util::Uuid& customer_id) {
  return transactor.InTransaction([&](db::Executor& tx) -> util::Result<entities::Customer> {
    if (util::Status locked =
            db::ExecOnly(tx, kLockDefaultChanges, {db::P(scope.organization_id())});
        !locked.ok()) {
      return locked.error();
    }
    // The clock is read after the wait for the lock, so a change that waited does not carry a time
    // from before its wait. The old and the new default share this one time.
    const db::Params params = {db::P(scope.organization_id()), db::P(customer_id),
                               db::P(clock_->Now())};
    // Clearing no row is normal, when there was no default or the customer already is it, so this
    // uses ExecOnly and not UpdateOne.
    if (util::Status cleared = db::ExecOnly(tx, kClearDefault, params); !cleared.ok()) {
      return cleared.error();
    }
    // No row: the customer is gone, and the cleared default rolls back with the error.
    return db::QueryOne(tx, kMarkDefault, params, FromRow);
  });
}

// Gives back the present default or creates the walk-in customer. When two calls meet on an
// organization without a default, the second waits for the lock and then, at read committed, finds
// the customer the first one made.
util::Result<entities::Customer> CustomerRepositoryImpl::CreateDefaultCustomer(
    db::Transactor& transactor, const util::OrganizationScope& scope) {
  return transactor.InTransaction([&](db::Executor& tx) -> util::Result<entities::Customer> {
    if (util::Status locked =
            db::ExecOnly(tx, kLockDefaultChanges, {db::P(scope.organization_id())});
        !locked.ok()) {
      return locked.error();
    }
    // Must come after the lock: checked before it, two callers could both find nothing and both
    // insert a default.
    util::Result<entities::Customer> existing = GetDefaultCustomer(tx, scope);
    // Returns a found customer and a failed read alike; only "not found" goes on to the insert.
    if (existing.ok() || !existing.error().IsNotFound()) return existing;
    entities::Customer walk_in;
    walk_in.name = entities::kWalkInCustomerName;
    walk_in.is_default = true;
    // Runs on tx, so the insert is covered by the lock. Create fills in the id, organization and
    // times on walk_in, which is why it can be returned without reading it back.
    if (util::Status created = Create(tx, scope, walk_in); !created.ok()) return created.error();
    return walk_in;
  });
}

}  // namespace repository
