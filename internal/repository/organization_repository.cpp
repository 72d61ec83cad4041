/*
 * Stores organizations in PostgreSQL and reads them back as entities, on whatever executor or
 * transaction the caller passes in. The reads share one column list and one row mapper, so the
 * columns selected and the fields filled must change together. Listing and counting share one
 * condition builder, which keeps their filters in agreement. Inserts and saves take their time
 * stamps from the injected clock rather than from the database. A failed statement comes back as
 * an error value, and each later step runs after the earlier one has been checked.
 */
#include "internal/repository/organization_repository.h"

#include "internal/db/statement.h"
#include "internal/repository/outlet_repository.h"

namespace repository {
namespace {

// FromRow looks these columns up by name, so a name removed here has to go from FromRow as well.
// The INSERT and the UPDATEs spell out their own columns, so a new column must be added there
// separately.
constexpr std::string_view kColumns =
    "id, name, email, phone_number, plan_type, created_at, updated_at";

// The SELECTs of organization rows, built from kColumns.
std::string SelectOrganizations(std::string_view rest) {
  return "SELECT " + std::string(kColumns) + " FROM organizations " + std::string(rest);
}
// These strings are built during static initialization from the constexpr kColumns, so static
// initializers in other files must not count on them being ready.
const std::string kSelectByID = SelectOrganizations("WHERE id = $1 ORDER BY id LIMIT 1");
const std::string kSelectByIDForUpdate =
    SelectOrganizations("WHERE id = $1 ORDER BY id LIMIT 1 FOR UPDATE");
// Should several rows share an email, the ordering makes the lowest id win on each call instead of
// leaving the choice to the database.
const std::string kSelectByEmail = SelectOrganizations("WHERE email = $1 ORDER BY id LIMIT 1");
const std::string kSelectByPlanType = SelectOrganizations("WHERE plan_type = $1");
constexpr std::string_view kUpdatePlanType =
    "UPDATE organizations SET plan_type = $2, updated_at = $3 WHERE id = $1";
// created_at is left out, so a save cannot change it. The placeholders follow the parameter order
// in Update: $1 is the id and $6 the new updated_at.
constexpr std::string_view kUpdate =
    "UPDATE organizations SET name = $2, email = $3, phone_number = $4, plan_type = $5, "
    "updated_at = $6 WHERE id = $1";
constexpr std::string_view kDelete = "DELETE FROM organizations WHERE id = $1";

// Leaves the outlets relation at its default; GetWithOutlets fills it. The columns read with
// OptText may be NULL and the others are expected to hold a value.
entities::Organization FromRow(const db::Row& row) {
  entities::Organization organization;
  organization.id = row.Uuid("id");
  organization.name = row.Text("name");
  organization.email = row.OptText("email");
  organization.phone_number = row.OptText("phone_number");
  organization.plan_type = row.Text("plan_type");
  organization.created_at = row.Time("created_at");
  organization.updated_at = row.Time("updated_at");
  return organization;
}

// An unset field adds no condition, while a field set to an empty string does: it asks for rows
// whose column equals the empty string.
db::Conditions Where(const OrganizationFilter& filter) {
  db::Conditions where;
  if (filter.name.has_value()) where.Equals("name", db::P(*filter.name));
  if (filter.plan_type.has_value()) where.Equals("plan_type", db::P(*filter.plan_type));
  return where;
}

}  // namespace

util::Status OrganizationRepositoryImpl::Create(db::Executor& executor,
                                                entities::Organization& organization) {
  if (organization.id.IsNil()) organization.id = util::Uuid::NewV4();
  // One clock reading serves both stamps, so a new row has equal times. The caller's record is
  // changed before the insert runs, and it keeps the id and stamps even if the insert fails.
  organization.created_at = organization.updated_at = clock_->Now();
  db::InsertStatement insert("organizations");
  insert.Set("id", db::P(organization.id))
      .Set("name", db::P(organization.name))
      .Set("email", db::P(organization.email))
      .Set("phone_number", db::P(organization.phone_number))
      .Set("plan_type", db::P(organization.plan_type))
      .Set("created_at", db::P(organization.created_at))
      .Set("updated_at", db::P(organization.updated_at));
  return db::ExecOnly(executor, insert.Sql(), insert.params());
}

util::Result<entities::Organization> OrganizationRepositoryImpl::GetByID(db::Executor& executor,
                                                                         const util::Uuid& id) {
  return db::QueryOne(executor, kSelectByID, {db::P(id)}, FromRow);
}

util::Result<entities::Organization> OrganizationRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::Uuid& id) {
  return db::QueryOne(tx, kSelectByIDForUpdate, {db::P(id)}, FromRow);
}

util::Result<entities::Organization> OrganizationRepositoryImpl::GetWithOutlets(
    db::Executor& executor, const util::Uuid& id) {
  util::Result<entities::Organization> organization = GetByID(executor, id);
  // A missing organization ends the call here, so an empty outlet list in the result means that
  // the organization exists and has no outlets. A failure of the second read fails the whole call
  // rather than returning the organization without its outlets.
  if (!organization.ok()) return organization;
  util::Result<std::vector<entities::Outlet>> outlets =
      SelectOutletsOfOrganization(executor, util::OrganizationScope(id));
  if (!outlets.ok()) return outlets.error();
  organization->outlets = std::move(*outlets);
  return organization;
}

// The statement has no ORDER BY, so callers must not rely on the order of the organizations.
util::Result<std::vector<entities::Organization>> OrganizationRepositoryImpl::GetByPlanType(
    db::Executor& executor, const std::string& plan_type) {
  util::Result<db::Rows> rows = executor.Exec(kSelectByPlanType, {db::P(plan_type)});
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

// Writes the plan and the time stamp without loading the row, so other columns keep their values.
// The new updated_at is not handed back to the caller.
util::Status OrganizationRepositoryImpl::UpdatePlanType(db::Executor& executor,
                                                        const util::Uuid& id,
                                                        const std::string& plan_type) {
  return db::ExecOnly(executor, kUpdatePlanType,
                      {db::P(id), db::P(plan_type), db::P(clock_->Now())});
}

util::Status OrganizationRepositoryImpl::Update(db::Executor& executor,
                                                entities::Organization& organization) {
  organization.updated_at = clock_->Now();
  return db::UpdateOne(executor, kUpdate,
                       {db::P(organization.id), db::P(organization.name), db::P(organization.email),
                        db::P(organization.phone_number), db::P(organization.plan_type),
                        db::P(organization.updated_at)});
}

util::Status OrganizationRepositoryImpl::Delete(db::Executor& executor, const util::Uuid& id) {
  return db::ExecOnly(executor, kDelete, {db::P(id)});
}

util::Result<Page<entities::Organization>> OrganizationRepositoryImpl::List(
    db::Executor& executor, const OrganizationFilter& filter, int limit, std::int64_t offset) {
  util::Result<db::ListedRows> listed =
      db::ListRows(executor, "organizations", kColumns, Where(filter), limit, offset);
  if (!listed.ok()) return listed.error();
  return Page<entities::Organization>{db::MapRows(listed->rows, FromRow), listed->total};
}

// Uses the same Where as List, so both apply the same conditions for the same filter.
util::Result<std::int64_t> OrganizationRepositoryImpl::Count(db::Executor& executor,
                                                             const OrganizationFilter& filter) {
  return db::CountRows(executor, "organizations", Where(filter));
}

util::Result<entities::Organization> OrganizationRepositoryImpl::GetByEmail(
    db::Executor& executor, const std::string& email) {
  return db::QueryOne(executor, kSelectByEmail, {db::P(email)}, FromRow);
}

}  // namespace repository
