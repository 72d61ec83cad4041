/*
 * Stores and loads "users" rows, binding the scope's organization in the statements that take a
 * scope; the lookups by e-mail and by id in any organization leave it out. Both ways of creating a
 * user settle the organization first and then share one insert, which also writes generated and
 * defaulted values back into the caller's entity. Full reads share one column list and mapping,
 * while the token holder has a narrower pair of its own, used by both its immediate and its
 * deferred read. The injected clock supplies the time stamps of every write that sets them.
 */
#include "internal/repository/user_repository.h"

#include <string>

#include "internal/db/statement.h"

namespace repository {
namespace {

// FromRow looks these columns up by name, so a column it reads must be listed here.
constexpr std::string_view kColumns =
    "id, organization_id, outlet_id, name, email, password_hash, role, permissions, is_active, "
    "created_at, updated_at";

// The SELECTs of user rows, built from kColumns.
std::string SelectUsers(std::string_view rest) {
  return "SELECT " + std::string(kColumns) + " FROM users " + std::string(rest);
}
// These strings are built at start-up from kColumns, a compile-time constant that is ready before
// them.
const std::string kSelectByID = SelectUsers("WHERE id = $1 AND organization_id = $2");
const std::string kSelectByIDForUpdate =
    SelectUsers("WHERE id = $1 AND organization_id = $2 FOR UPDATE");
const std::string kSelectByIDInAnyOrganization = SelectUsers("WHERE id = $1");
// The order by id makes the choice repeatable should several rows match; LIMIT 1 keeps the answer
// to one row.
const std::string kSelectByEmail = SelectUsers("WHERE email = $1 ORDER BY id LIMIT 1");
// Leaves out the name, password hash, permissions and time stamps; TokenHolderFromRow reads just
// these six columns.
constexpr std::string_view kSelectTokenHolder =
    "SELECT id, organization_id, outlet_id, email, role, is_active FROM users "
    "WHERE id = $1 AND organization_id = $2";
// Every column but the password hash: only UpdatePassword writes it, so a save
// of a row read before a password change cannot bring the old hash back.
constexpr std::string_view kUpdate =
    "UPDATE users SET outlet_id = $3, name = $4, email = $5, role = $6, permissions = $7, "
    "is_active = $8, updated_at = $9 WHERE id = $1 AND organization_id = $2";
// As in the other statements by id and organization, $1 is the id and $2 the organization, with
// new values from $3 on. Only the hash and the time stamp change, so a concurrent edit of other
// columns is not overwritten.
constexpr std::string_view kUpdatePassword =
    "UPDATE users SET password_hash = $3, updated_at = $4 WHERE id = $1 AND organization_id = $2";
constexpr std::string_view kUpdateActiveStatus =
    "UPDATE users SET is_active = $3, updated_at = $4 WHERE id = $1 AND organization_id = $2";
constexpr std::string_view kDelete = "DELETE FROM users WHERE id = $1 AND organization_id = $2";

// Full user reads, List included, come through here and so carry the password hash to the caller.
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

entities::TokenHolder TokenHolderFromRow(const db::Row& row) {
  entities::TokenHolder holder;
  holder.id = row.Uuid("id");
  holder.organization_id = row.Uuid("organization_id");
  holder.outlet_id = row.OptUuid("outlet_id");
  holder.email = row.Text("email");
  holder.role = row.Text("role");
  holder.is_active = row.Bool("is_active");
  return holder;
}

// The organization condition does not depend on the filter. An is_active of false still narrows
// the list, to inactive users, because the test is whether the option is set, not its value.
db::Conditions Where(const util::OrganizationScope& scope, const UserFilter& filter) {
  db::Conditions where;
  where.Equals("organization_id", db::P(scope.organization_id()));
  if (filter.role.has_value()) where.Equals("role", db::P(*filter.role));
  if (filter.outlet_id.has_value()) where.Equals("outlet_id", db::P(*filter.outlet_id));
  if (filter.is_active.has_value()) where.Equals("is_active", db::P(*filter.is_active));
  return where;
}

// Expects user.organization_id to be settled already, as Create and CreateWithoutOrganization do.
// It changes the entity before the statement runs, so after a failure the caller's user still
// holds the new time stamps and perhaps a new id.
util::Status Insert(db::Executor& executor, const util::Clock& clock, entities::User& user) {
  if (user.id.IsNil()) user.id = util::Uuid::NewV4();
  // One clock reading serves both columns, so a new row has equal created_at and updated_at.
  user.created_at = user.updated_at = clock.Now();
  db::InsertStatement insert("users");
  // Empty permissions and a false is_active are marked for the column's default, so what is stored
  // can differ from what the caller passed.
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
  util::Result<db::Rows> done =
      executor.Exec(insert.Sql("permissions, is_active"), insert.params());
  if (!done.ok()) return done.error();
  // Reached only after a successful insert of a single row, whose returned columns are row 0.
  const db::Row row = (*done)[0];
  user.permissions = row.JsonObject("permissions");
  user.is_active = row.Bool("is_active");
  return util::Ok();
}

}  // namespace

// Whatever organization the entity came with is overwritten by the scope's, so a caller cannot
// insert into another one through the entity.
util::Status UserRepositoryImpl::Create(db::Executor& executor,
                                        const util::OrganizationScope& scope,
                                        entities::User& user) {
  user.organization_id = scope.organization_id();
  return Insert(executor, *clock_, user);
}

util::Status UserRepositoryImpl::CreateWithoutOrganization(db::Executor& executor,
                                                           entities::User& user) {
  // A default-constructed Uuid is the nil id; setting it here discards any organization the entity
  // already held.
  user.organization_id = util::Uuid();
  return Insert(executor, *clock_, user);
}

util::Result<entities::User> UserRepositoryImpl::GetByID(db::Executor& executor,
                                                         const util::OrganizationScope& scope,
                                                         const util::Uuid& id) {
  return db::QueryOne(executor, kSelectByID, {db::P(id), db::P(scope.organization_id())}, FromRow);
}

util::Result<entities::User> UserRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(tx, kSelectByIDForUpdate, {db::P(id), db::P(scope.organization_id())},
                      FromRow);
}

util::Result<entities::User> UserRepositoryImpl::GetByIDInAnyOrganization(db::Executor& executor,
                                                                          const util::Uuid& id) {
  return db::QueryOne(executor, kSelectByIDInAnyOrganization, {db::P(id)}, FromRow);
}

util::Result<entities::TokenHolder> UserRepositoryImpl::GetTokenHolder(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(executor, kSelectTokenHolder, {db::P(id), db::P(scope.organization_id())},
                      TokenHolderFromRow);
}

// The check may run after this call has returned, so the closure takes the judge over by move and
// the SQL is handed over as a string of its own.
std::unique_ptr<db::DeferredCheck> UserRepositoryImpl::DeferTokenHolder(
    db::Database& db, const util::OrganizationScope& scope, const util::Uuid& id,
    TokenHolderJudge judge) {
  return db.DeferCheck(std::string(kSelectTokenHolder), {db::P(id), db::P(scope.organization_id())},
                       [judge = std::move(judge)](util::Result<db::Rows> rows) {
                         // FirstRowOf turns the rows, or the failure to read them, into the single
                         // result the judge expects, so the judge also hears failures and decides
                         // on them.
                         return judge(db::FirstRowOf(rows, TokenHolderFromRow));
                       });
}

util::Result<entities::User> UserRepositoryImpl::GetByEmail(db::Executor& executor,
                                                            const std::string& email) {
  return db::QueryOne(executor, kSelectByEmail, {db::P(email)}, FromRow);
}

// A password_hash changed in the entity is not saved; use UpdatePassword for that. The new
// updated_at is set on the caller's entity before the statement runs, so it stays there even if
// the save fails.
util::Status UserRepositoryImpl::Update(db::Executor& executor,
                                        const util::OrganizationScope& scope,
                                        entities::User& user) {
  user.updated_at = clock_->Now();
  return db::UpdateOne(
      executor, kUpdate,
      {db::P(user.id), db::P(scope.organization_id()), db::P(user.outlet_id), db::P(user.name),
       db::P(user.email), db::P(user.role), db::PJson(user.permissions), db::P(user.is_active),
       db::P(user.updated_at)});
}

// Goes through ExecOnly, not UpdateOne as Update does; the interface promises "record not found"
// for Update but not for this call.
util::Status UserRepositoryImpl::Delete(db::Executor& executor,
                                        const util::OrganizationScope& scope,
                                        const util::Uuid& id) {
  return db::ExecOnly(executor, kDelete, {db::P(id), db::P(scope.organization_id())});
}

// Stores the string exactly as given, so the caller must have hashed the password already.
util::Status UserRepositoryImpl::UpdatePassword(db::Executor& executor,
                                                const util::OrganizationScope& scope,
                                                const util::Uuid& id,
                                                const std::string& password_hash) {
  return db::ExecOnly(
      executor, kUpdatePassword,
      {db::P(id), db::P(scope.organization_id()), db::P(password_hash), db::P(clock_->Now())});
}

// Writes the flag without reading the user first, so a caller needs only the id, and an entity it
// already holds keeps its old flag and updated_at.
util::Status UserRepositoryImpl::UpdateActiveStatus(db::Executor& executor,
                                                    const util::OrganizationScope& scope,
                                                    const util::Uuid& id, bool is_active) {
  return db::ExecOnly(
      executor, kUpdateActiveStatus,
      {db::P(id), db::P(scope.organization_id()), db::P(is_active), db::P(clock_->Now())});
}

util::Result<Page<entities::User>> UserRepositoryImpl::List(db::Executor& executor,
                                                            const util::OrganizationScope& scope,
                                                            const UserFilter& filter, int limit,
                                                            std::int64_t offset) {
  // Takes a ready row offset, not a page number, and names no sort order, leaving that to
  // ListRows.
  util::Result<db::ListedRows> listed =
      db::ListRows(executor, "users", kColumns, Where(scope, filter), limit, offset);
  if (!listed.ok()) return listed.error();
  return Page<entities::User>{db::MapRows(listed->rows, FromRow), listed->total};
}

}  // namespace repository
