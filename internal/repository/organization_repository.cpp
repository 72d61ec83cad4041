#include "internal/repository/organization_repository.h"

#include "internal/db/statement.h"
#include "internal/repository/outlet_repository.h"

namespace repository {
namespace {

constexpr std::string_view kColumns =
    "id, name, email, phone_number, plan_type, created_at, updated_at";

const std::vector<std::string_view> kFilterColumns = {"id", "name", "email", "phone_number",
                                                      "plan_type"};

constexpr std::string_view kSelectByID =
    "SELECT id, name, email, phone_number, plan_type, created_at, updated_at "
    "FROM organizations WHERE id = $1 ORDER BY id LIMIT 1";
constexpr std::string_view kSelectByEmail =
    "SELECT id, name, email, phone_number, plan_type, created_at, updated_at "
    "FROM organizations WHERE email = $1 ORDER BY id LIMIT 1";
constexpr std::string_view kSelectByPlanType =
    "SELECT id, name, email, phone_number, plan_type, created_at, updated_at "
    "FROM organizations WHERE plan_type = $1";
constexpr std::string_view kUpdatePlanType =
    "UPDATE organizations SET plan_type = $2, updated_at = $3 WHERE id = $1";
constexpr std::string_view kUpdate =
    "UPDATE organizations SET name = $2, email = $3, phone_number = $4, plan_type = $5, "
    "updated_at = $6 WHERE id = $1";
constexpr std::string_view kDelete = "DELETE FROM organizations WHERE id = $1";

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

util::Result<entities::Organization> First(db::Executor& executor, std::string_view sql,
                                           const db::Params& params) {
  util::Result<db::Rows> rows = db::QueryFirst(executor, sql, params);
  if (!rows.ok()) return rows.error();
  return FromRow((*rows)[0]);
}

}  // namespace

util::Status OrganizationRepositoryImpl::Create(entities::Organization& organization) {
  return Create(*db_, organization);
}

util::Status OrganizationRepositoryImpl::Create(db::Executor& tx,
                                                entities::Organization& organization) {
  if (organization.id.IsNil()) organization.id = util::Uuid::NewV4();
  organization.created_at = organization.updated_at = util::Now();
  db::InsertStatement insert("organizations");
  insert.Set("id", db::P(organization.id))
      .Set("name", db::P(organization.name))
      .Set("email", db::P(organization.email))
      .Set("phone_number", db::P(organization.phone_number))
      .Set("plan_type", db::P(organization.plan_type))
      .Set("created_at", db::P(organization.created_at))
      .Set("updated_at", db::P(organization.updated_at));
  return db::ExecOnly(tx, insert.Sql(), insert.params());
}

util::Result<entities::Organization> OrganizationRepositoryImpl::GetByID(const util::Uuid& id) {
  return First(*db_, kSelectByID, {db::P(id)});
}

util::Result<entities::Organization> OrganizationRepositoryImpl::GetWithOutlets(
    const util::Uuid& id) {
  util::Result<entities::Organization> organization = GetByID(id);
  if (!organization.ok()) return organization;
  util::Result<std::vector<entities::Outlet>> outlets = SelectOutletsOfOrganization(*db_, id);
  if (!outlets.ok()) return outlets.error();
  organization->outlets = std::move(*outlets);
  return organization;
}

util::Result<std::vector<entities::Organization>> OrganizationRepositoryImpl::GetByPlanType(
    const std::string& plan_type) {
  util::Result<db::Rows> rows = db_->Exec(kSelectByPlanType, {db::P(plan_type)});
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

util::Status OrganizationRepositoryImpl::UpdatePlanType(const util::Uuid& id,
                                                        const std::string& plan_type) {
  return db::ExecOnly(*db_, kUpdatePlanType, {db::P(id), db::P(plan_type), db::P(util::Now())});
}

util::Status OrganizationRepositoryImpl::Update(entities::Organization& organization) {
  organization.updated_at = util::Now();
  return db::UpdateOne(*db_, kUpdate,
                       {db::P(organization.id), db::P(organization.name), db::P(organization.email),
                        db::P(organization.phone_number), db::P(organization.plan_type),
                        db::P(organization.updated_at)});
}

util::Status OrganizationRepositoryImpl::Delete(const util::Uuid& id) {
  return db::ExecOnly(*db_, kDelete, {db::P(id)});
}

util::Result<Page<entities::Organization>> OrganizationRepositoryImpl::List(
    const db::Filters& filters, int limit, std::int64_t offset) {
  util::Result<db::ListedRows> listed =
      db::ListRows(*db_, "organizations", kColumns, filters, kFilterColumns, limit, offset);
  if (!listed.ok()) return listed.error();
  return Page<entities::Organization>{db::MapRows(listed->rows, FromRow), listed->total};
}

util::Result<std::int64_t> OrganizationRepositoryImpl::Count(const db::Filters& filters) {
  return db::CountRows(*db_, "organizations", filters, kFilterColumns);
}

util::Result<entities::Organization> OrganizationRepositoryImpl::GetByEmail(
    const std::string& email) {
  return First(*db_, kSelectByEmail, {db::P(email)});
}

}  // namespace repository
