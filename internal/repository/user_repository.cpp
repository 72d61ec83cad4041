#include "internal/repository/user_repository.h"

#include "internal/db/statement.h"

namespace repository {
namespace {

constexpr std::string_view kColumns =
    "id, organization_id, outlet_id, name, email, password_hash, role, permissions, is_active, "
    "created_at, updated_at";

const std::vector<std::string_view> kFilterColumns = {
    "id", "organization_id", "outlet_id", "name", "email", "role", "is_active"};

constexpr std::string_view kSelectByID =
    "SELECT id, organization_id, outlet_id, name, email, password_hash, role, permissions, "
    "is_active, created_at, updated_at FROM users WHERE id = $1 ORDER BY id LIMIT 1";
constexpr std::string_view kSelectByEmail =
    "SELECT id, organization_id, outlet_id, name, email, password_hash, role, permissions, "
    "is_active, created_at, updated_at FROM users WHERE email = $1 ORDER BY id LIMIT 1";
constexpr std::string_view kSelectByOrganization =
    "SELECT id, organization_id, outlet_id, name, email, password_hash, role, permissions, "
    "is_active, created_at, updated_at FROM users WHERE organization_id = $1";
constexpr std::string_view kSelectByRole =
    "SELECT id, organization_id, outlet_id, name, email, password_hash, role, permissions, "
    "is_active, created_at, updated_at FROM users WHERE role = $1";
constexpr std::string_view kSelectActive =
    "SELECT id, organization_id, outlet_id, name, email, password_hash, role, permissions, "
    "is_active, created_at, updated_at FROM users WHERE organization_id = $1 AND is_active = $2";
// Every column but the password hash: only UpdatePassword writes it, so a save
// of a row read before a password change cannot bring the old hash back.
constexpr std::string_view kUpdate =
    "UPDATE users SET organization_id = $2, outlet_id = $3, name = $4, email = $5, "
    "role = $6, permissions = $7, is_active = $8, updated_at = $9 WHERE id = $1";
constexpr std::string_view kUpdatePassword =
    "UPDATE users SET password_hash = $2, updated_at = $3 WHERE id = $1";
constexpr std::string_view kUpdateActiveStatus =
    "UPDATE users SET is_active = $2, updated_at = $3 WHERE id = $1";
constexpr std::string_view kDelete = "DELETE FROM users WHERE id = $1";

entities::User FromRow(const db::Row& row) {
  entities::User user;
  user.id = row.Uuid("id");
  user.organization_id = row.Uuid("organization_id");
  user.outlet_id = row.OptUuid("outlet_id");
  user.name = row.Text("name");
  user.email = row.Text("email");
  user.password_hash = row.Text("password_hash");
  user.role = row.Text("role");
  user.permissions = row.JsonObject("permissions");
  user.is_active = row.Bool("is_active");
  user.created_at = row.Time("created_at");
  user.updated_at = row.Time("updated_at");
  return user;
}

util::Result<entities::User> First(db::Executor& executor, std::string_view sql,
                                   const db::Params& params) {
  util::Result<db::Rows> rows = db::QueryFirst(executor, sql, params);
  if (!rows.ok()) return rows.error();
  return FromRow((*rows)[0]);
}

util::Result<std::vector<entities::User>> AllRows(util::Result<db::Rows> rows) {
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

}  // namespace

util::Status UserRepositoryImpl::Create(entities::User& user) { return Create(*db_, user); }

util::Status UserRepositoryImpl::Create(db::Executor& tx, entities::User& user) {
  if (user.id.IsNil()) user.id = util::Uuid::NewV4();
  user.created_at = user.updated_at = util::Now();
  db::InsertStatement insert("users");
  insert.Set("id", db::P(user.id))
      .Set("organization_id", db::P(user.organization_id))
      .Set("outlet_id", db::P(user.outlet_id))
      .Set("name", db::P(user.name))
      .Set("email", db::P(user.email))
      .Set("password_hash", db::P(user.password_hash))
      .Set("role", db::P(user.role))
      .SetOrDefault("permissions", db::PJson(user.permissions), user.permissions.empty())
      .SetOrDefault("is_active", db::P(user.is_active), !user.is_active)
      .Set("created_at", db::P(user.created_at))
      .Set("updated_at", db::P(user.updated_at));
  // Read the defaulted columns back so the caller holds the stored row.
  util::Result<db::Rows> done = tx.Exec(insert.Sql("permissions, is_active"), insert.params());
  if (!done.ok()) return done.error();
  const db::Row row = (*done)[0];
  user.permissions = row.JsonObject("permissions");
  user.is_active = row.Bool("is_active");
  return util::Ok();
}

util::Result<entities::User> UserRepositoryImpl::GetByID(const util::Uuid& id) {
  return First(*db_, kSelectByID, {db::P(id)});
}

util::Result<entities::User> UserRepositoryImpl::GetByEmail(const std::string& email) {
  return First(*db_, kSelectByEmail, {db::P(email)});
}

util::Result<std::vector<entities::User>> UserRepositoryImpl::GetByOrganizationID(
    const util::Uuid& organization_id) {
  return AllRows(db_->Exec(kSelectByOrganization, {db::P(organization_id)}));
}

util::Result<std::vector<entities::User>> UserRepositoryImpl::GetByRole(const std::string& role) {
  return AllRows(db_->Exec(kSelectByRole, {db::P(role)}));
}

util::Result<std::vector<entities::User>> UserRepositoryImpl::GetActiveUsers(
    const util::Uuid& organization_id) {
  return AllRows(db_->Exec(kSelectActive, {db::P(organization_id), db::P(true)}));
}

util::Status UserRepositoryImpl::Update(entities::User& user) {
  user.updated_at = util::Now();
  return db::UpdateOne(
      *db_, kUpdate,
      {db::P(user.id), db::P(user.organization_id), db::P(user.outlet_id), db::P(user.name),
       db::P(user.email), db::P(user.role), db::PJson(user.permissions), db::P(user.is_active),
       db::P(user.updated_at)});
}

util::Status UserRepositoryImpl::Delete(const util::Uuid& id) {
  return db::ExecOnly(*db_, kDelete, {db::P(id)});
}

util::Status UserRepositoryImpl::UpdatePassword(const util::Uuid& id,
                                                const std::string& password_hash) {
  return db::ExecOnly(*db_, kUpdatePassword, {db::P(id), db::P(password_hash), db::P(util::Now())});
}

util::Status UserRepositoryImpl::UpdateActiveStatus(const util::Uuid& id, bool is_active) {
  return db::ExecOnly(*db_, kUpdateActiveStatus, {db::P(id), db::P(is_active), db::P(util::Now())});
}

util::Result<Page<entities::User>> UserRepositoryImpl::List(const db::Filters& filters, int limit,
                                                            std::int64_t offset) {
  util::Result<db::ListedRows> listed =
      db::ListRows(*db_, "users", kColumns, filters, kFilterColumns, limit, offset);
  if (!listed.ok()) return listed.error();
  return Page<entities::User>{db::MapRows(listed->rows, FromRow), listed->total};
}

util::Result<std::int64_t> UserRepositoryImpl::Count(const db::Filters& filters) {
  return db::CountRows(*db_, "users", filters, kFilterColumns);
}

}  // namespace repository
