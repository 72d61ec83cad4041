/*
 * Stores outlets in PostgreSQL and keeps each operation but one inside the organization named by
 * the caller's scope. The scope's id is bound into the WHERE clause of reads, saves and deletes
 * and written into the row on insert, so a foreign outlet behaves like a missing one. The
 * exception is the check for a taken id, which returns a bare yes or no. One column list and one
 * row mapper serve the outlet reads, and the free function that selects an organization's outlets
 * is shared with the organization repository.
 */
#include "internal/repository/outlet_repository.h"

#include "internal/db/statement.h"
#include "internal/util/decimal.h"

namespace repository {
namespace {

// Every name here is looked up by FromRow, and List hands the same list to ListRows, so the two
// must stay in step. Create and the UPDATE statements name their columns on their own.
constexpr std::string_view kColumns =
    "id, organization_id, name, address, timezone, currency, tax_rate, is_active, created_at, "
    "updated_at";

// The SELECTs of outlet rows, built from kColumns.
std::string SelectOutlets(std::string_view rest) {
  return "SELECT " + std::string(kColumns) + " FROM outlets " + std::string(rest);
}
// The id alone would find the outlet of any organization; the second condition is what turns a
// foreign outlet into no row. Parameters are bound by position, id first and organization second,
// in this statement as in the locking one, the updates and the delete.
const std::string kSelectByID = SelectOutlets("WHERE id = $1 AND organization_id = $2");
const std::string kSelectByIDForUpdate =
    SelectOutlets("WHERE id = $1 AND organization_id = $2 FOR UPDATE");
const std::string kSelectByOrganization = SelectOutlets("WHERE organization_id = $1");
constexpr std::string_view kExists = "SELECT EXISTS (SELECT 1 FROM outlets WHERE id = $1) AS taken";
// The organization is not among the columns saved: an outlet stays in its organization.
constexpr std::string_view kUpdate =
    "UPDATE outlets SET name = $3, address = $4, timezone = $5, currency = $6, tax_rate = $7, "
    "is_active = $8, updated_at = $9 WHERE id = $1 AND organization_id = $2";
// Touches the flag and the time stamp alone, so a switch of status cannot overwrite other fields
// with values from an outdated copy, as a whole-row save could.
constexpr std::string_view kUpdateActiveStatus =
    "UPDATE outlets SET is_active = $3, updated_at = $4 WHERE id = $1 AND organization_id = $2";
constexpr std::string_view kDelete = "DELETE FROM outlets WHERE id = $1 AND organization_id = $2";

// address and timezone may be NULL and are read as optionals. tax_rate goes through Rate here and
// through PRate when written, so both directions must keep the same format.
entities::Outlet FromRow(const db::Row& row) {
  entities::Outlet outlet;
  outlet.id = row.Uuid("id");
  outlet.organization_id = row.Uuid("organization_id");
  outlet.name = row.Text("name");
  outlet.address = row.OptText("address");
  outlet.timezone = row.OptText("timezone");
  outlet.currency = row.Text("currency");
  outlet.tax_rate = row.Rate("tax_rate");
  outlet.is_active = row.Bool("is_active");
  outlet.created_at = row.Time("created_at");
  outlet.updated_at = row.Time("updated_at");
  return outlet;
}

// An ILIKE pattern matching names that contain text literally.
std::string ContainsPattern(std::string_view text) {
  std::string pattern = "%";
  for (const char c : text) {
    // The backslash must be escaped along with the wildcards: a search ending in one would
    // otherwise escape the closing "%". For example, the text 50%_a becomes %50\%\_a%, which finds
    // names containing exactly 50%_a in any letter case. An empty text gives %%, which matches
    // every name that is not NULL.
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

// The organization condition is added before the filter is looked at and does not depend on it, so
// an empty filter still stays inside the scope. List and Count both rely on this.
db::Conditions Where(const util::OrganizationScope& scope, const OutletFilter& filter) {
  db::Conditions where;
  where.Equals("organization_id", db::P(scope.organization_id()));
  if (filter.is_active.has_value()) where.Equals("is_active", db::P(*filter.is_active));
  // Bind registers the pattern as a parameter and returns the text that stands for it in the SQL,
  // so the search text itself is not spliced into the statement. The ESCAPE character has to be
  // the one ContainsPattern puts in front of wildcards.
  if (filter.search.has_value()) {
    where.And("name ILIKE " + where.Bind(db::P(ContainsPattern(*filter.search))) + " ESCAPE '\\'");
  }
  return where;
}

}  // namespace

util::Status OutletRepositoryImpl::Create(db::Executor& executor,
                                          const util::OrganizationScope& scope,
                                          entities::Outlet& outlet) {
  if (outlet.id.IsNil()) outlet.id = util::Uuid::NewV4();
  // Overwrites whatever organization the record carried, so the caller's object and the stored row
  // both name the scope's organization.
  outlet.organization_id = scope.organization_id();
  outlet.created_at = outlet.updated_at = clock_->Now();
  db::InsertStatement insert("outlets");
  // The last argument of SetOrDefault tells whether the column default applies. A false is_active
  // therefore means "not given" here, whereas Update and UpdateActiveStatus store false as it is.
  insert.Set("id", db::P(outlet.id))
      .Set("organization_id", db::P(outlet.organization_id))
      .Set("name", db::P(outlet.name))
      .Set("address", db::P(outlet.address))
      .Set("timezone", db::P(outlet.timezone))
      .SetOrDefault("currency", db::P(outlet.currency), outlet.currency.empty())
      .SetOrDefault("tax_rate", db::PRate(outlet.tax_rate), outlet.tax_rate == util::Rate())
      .SetOrDefault("is_active", db::P(outlet.is_active), !outlet.is_active)
      .Set("created_at", db::P(outlet.created_at))
      .Set("updated_at", db::P(outlet.updated_at));
  // Read the defaulted columns back so the caller holds the stored row.
  util::Result<db::Rows> done =
      executor.Exec(insert.Sql("currency, tax_rate, is_active"), insert.params());
  if (!done.ok()) return done.error();
  // The insert adds a single row and asks for three columns back, so the values are in row 0. They
  // replace the caller's: an empty currency, for instance, becomes the default that the database
  // filled in.
  const db::Row row = (*done)[0];
  outlet.currency = row.Text("currency");
  outlet.tax_rate = row.Rate("tax_rate");
  outlet.is_active = row.Bool("is_active");
  return util::Ok();
}

util::Result<entities::Outlet> OutletRepositoryImpl::GetByID(db::Executor& executor,
                                                             const util::OrganizationScope& scope,
                                                             const util::Uuid& id) {
  return db::QueryOne(executor, kSelectByID, {db::P(id), db::P(scope.organization_id())}, FromRow);
}

util::Result<entities::Outlet> OutletRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(tx, kSelectByIDForUpdate, {db::P(id), db::P(scope.organization_id())},
                      FromRow);
}

// SELECT EXISTS yields one row whether or not the id is taken, so an unknown id comes back as
// false and not as a "not found" error.
util::Result<bool> OutletRepositoryImpl::ExistsInAnyOrganization(db::Executor& executor,
                                                                 const util::Uuid& id) {
  return db::QueryOne(executor, kExists, {db::P(id)},
                      [](const db::Row& row) { return row.Bool("taken"); });
}

util::Result<OutletWithOrders> OutletRepositoryImpl::GetWithOrders(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  util::Result<entities::Outlet> outlet = GetByID(executor, scope, id);
  // The outlet is looked up within the scope first, so orders are not queried for a foreign or
  // unknown id. An outlet without orders is still a success, with an empty list.
  if (!outlet.ok()) return outlet.error();
  util::Result<std::vector<entities::Order>> orders =
      SelectOrdersOfOutlet(executor, scope.organization_id(), id);
  if (!orders.ok()) return orders.error();
  return OutletWithOrders{std::move(*outlet), std::move(*orders)};
}

// A free function, so the organization repository can load the relation without an outlet
// repository or its clock. The rows come in no fixed order, since the statement has no ORDER BY.
util::Result<std::vector<entities::Outlet>> SelectOutletsOfOrganization(
    db::Executor& executor, const util::OrganizationScope& scope) {
  util::Result<db::Rows> rows =
      executor.Exec(kSelectByOrganization, {db::P(scope.organization_id())});
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

util::Result<std::vector<entities::Outlet>> OutletRepositoryImpl::GetByOrganizationID(
    db::Executor& executor, const util::OrganizationScope& scope) {
  return SelectOutletsOfOrganization(executor, scope);
}

// The WHERE clause takes the organization from the scope and ignores outlet.organization_id.
// Unlike Create, this writes an empty currency or a zero tax rate as given, so the caller should
// pass a fully loaded record.
util::Status OutletRepositoryImpl::Update(db::Executor& executor,
                                          const util::OrganizationScope& scope,
                                          entities::Outlet& outlet) {
  outlet.updated_at = clock_->Now();
  return db::UpdateOne(
      executor, kUpdate,
      {db::P(outlet.id), db::P(scope.organization_id()), db::P(outlet.name), db::P(outlet.address),
       db::P(outlet.timezone), db::P(outlet.currency), db::PRate(outlet.tax_rate),
       db::P(outlet.is_active), db::P(outlet.updated_at)});
}

util::Status OutletRepositoryImpl::Delete(db::Executor& executor,
                                          const util::OrganizationScope& scope,
                                          const util::Uuid& id) {
  return db::ExecOnly(executor, kDelete, {db::P(id), db::P(scope.organization_id())});
}

util::Status OutletRepositoryImpl::UpdateActiveStatus(db::Executor& executor,
                                                      const util::OrganizationScope& scope,
                                                      const util::Uuid& id, bool is_active) {
  return db::ExecOnly(
      executor, kUpdateActiveStatus,
      {db::P(id), db::P(scope.organization_id()), db::P(is_active), db::P(clock_->Now())});
}

util::Result<Page<entities::Outlet>> OutletRepositoryImpl::List(
    db::Executor& executor, const util::OrganizationScope& scope, const OutletFilter& filter,
    int limit, std::int64_t offset) {
  util::Result<db::ListedRows> listed =
      db::ListRows(executor, "outlets", kColumns, Where(scope, filter), limit, offset);
  if (!listed.ok()) return listed.error();
  return Page<entities::Outlet>{db::MapRows(listed->rows, FromRow), listed->total};
}

util::Result<std::int64_t> OutletRepositoryImpl::Count(db::Executor& executor,
                                                       const util::OrganizationScope& scope,
                                                       const OutletFilter& filter) {
  return db::CountRows(executor, "outlets", Where(scope, filter));
}

}  // namespace repository
