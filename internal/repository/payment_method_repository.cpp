/*
 * Stores and reads payment methods in PostgreSQL, with the organization of the caller's scope
 * bound into every statement. The reads share one column list and one row mapper, so the two must
 * change together. Inserts and updates take their time from the injected clock and write it into
 * the caller's object as well. The executor comes from the caller, who thereby decides which
 * transaction a call belongs to, and a database error is handed back unchanged.
 */
#include "internal/repository/payment_method_repository.h"

#include <string>

#include "internal/db/statement.h"

namespace repository {
namespace {

// Must hold every name FromRow reads. The order is free because FromRow looks columns up by name.
constexpr std::string_view kColumns =
    "id, organization_id, name, type, processor, configuration, is_active, created_at, updated_at";

// A stable page order, so paging neither skips nor repeats a row.
constexpr std::string_view kListOrder = "created_at, id";

// The SELECTs of method rows, built from kColumns.
std::string SelectMethods(std::string_view rest) {
  // kColumns is a compile-time constant, so it is ready when the strings below are built during
  // static initialization.
  return "SELECT " + std::string(kColumns) + " FROM payment_methods " + std::string(rest);
}
const std::string kSelectByID = SelectMethods("WHERE id = $1 AND organization_id = $2");
// The lock lasts as long as the surrounding transaction, so without an open one it would end with
// the statement itself.
const std::string kSelectByIDForUpdate =
    SelectMethods("WHERE id = $1 AND organization_id = $2 FOR UPDATE");
const std::string kSelectActive = SelectMethods("WHERE organization_id = $1 AND is_active = true");
// The ids travel as one array parameter, so the text is the same for any number of them. An empty
// array matches nothing, a repeated id still gives its row once, and an id outside the
// organization is left out without an error.
const std::string kSelectByIDs =
    SelectMethods("WHERE id = ANY($1::uuid[]) AND organization_id = $2");
// $3 is NULL when no method is excluded.
constexpr std::string_view kCountByName =
    "SELECT COUNT(*) AS count FROM payment_methods WHERE organization_id = $1 AND name = $2 "
    "AND ($3::uuid IS NULL OR id <> $3)";
// organization_id and created_at are not in the SET list, so a save can neither move a method to
// another organization nor change when it was created.
constexpr std::string_view kUpdate =
    "UPDATE payment_methods SET name = $3, type = $4, processor = $5, configuration = $6, "
    "is_active = $7, updated_at = $8 WHERE id = $1 AND organization_id = $2";
constexpr std::string_view kDelete =
    "DELETE FROM payment_methods WHERE id = $1 AND organization_id = $2";

// processor is read as optional because the column may be NULL.
entities::PaymentMethod FromRow(const db::Row& row) {
  entities::PaymentMethod method;
  method.id = row.Uuid("id");
  method.organization_id = row.Uuid("organization_id");
  method.name = row.Text("name");
  method.type = row.Text("type");
  method.processor = row.OptText("processor");
  method.configuration = row.JsonObject("configuration");
  method.is_active = row.Bool("is_active");
  method.created_at = row.Time("created_at");
  method.updated_at = row.Time("updated_at");
  return method;
}

// Runs a SELECT built by SelectMethods and maps each row. Finding no row is a success with an
// empty vector, unlike the single-row reads.
util::Result<std::vector<entities::PaymentMethod>> SelectAll(db::Executor& executor,
                                                             std::string_view sql,
                                                             const db::Params& params) {
  util::Result<db::Rows> rows = executor.Exec(sql, params);
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

// The organization condition is added unconditionally, so a filter with no field set still lists
// only the scope's methods.
db::Conditions Where(const util::OrganizationScope& scope, const PaymentMethodFilter& filter) {
  db::Conditions where;
  where.Equals("organization_id", db::P(scope.organization_id()));
  if (filter.type.has_value()) where.Equals("type", db::P(*filter.type));
  // Tests for presence, not truth: is_active = false lists the inactive methods, while an unset
  // field lists both kinds.
  if (filter.is_active.has_value()) where.Equals("is_active", db::P(*filter.is_active));
  if (filter.search.has_value()) where.ContainsInAny({"name", "processor"}, *filter.search);
  return where;
}

}  // namespace

// The id, organization and time stamps are written into the caller's object before the insert
// runs, so they stay changed even when it fails.
util::Status PaymentMethodRepositoryImpl::Create(db::Executor& executor,
                                                 const util::OrganizationScope& scope,
                                                 entities::PaymentMethod& method) {
  if (method.id.IsNil()) method.id = util::Uuid::NewV4();
  method.organization_id = scope.organization_id();
  // One clock reading serves both fields, so a new row has equal time stamps.
  method.created_at = method.updated_at = clock_->Now();
  db::InsertStatement insert("payment_methods");
  insert.Set("id", db::P(method.id))
      .Set("organization_id", db::P(method.organization_id))
      .Set("name", db::P(method.name))
      .Set("type", db::P(method.type))
      .Set("processor", db::P(method.processor))
      .SetOrDefault("configuration", db::PJson(method.configuration), method.configuration.empty())
      .Set("is_active", db::P(method.is_active))
      .Set("created_at", db::P(method.created_at))
      .Set("updated_at", db::P(method.updated_at));
  // Read the defaulted column back so the caller holds the stored row.
  util::Result<db::Rows> done = executor.Exec(insert.Sql("configuration"), insert.params());
  if (!done.ok()) return done.error();
  // A successful insert of one row returns exactly one row, so index 0 exists here.
  method.configuration = (*done)[0].JsonObject("configuration");
  return util::Ok();
}

util::Result<entities::PaymentMethod> PaymentMethodRepositoryImpl::GetByID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(executor, kSelectByID, {db::P(id), db::P(scope.organization_id())}, FromRow);
}

util::Result<entities::PaymentMethod> PaymentMethodRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(tx, kSelectByIDForUpdate, {db::P(id), db::P(scope.organization_id())},
                      FromRow);
}

util::Result<std::vector<entities::PaymentMethod>>
PaymentMethodRepositoryImpl::GetActiveByOrganizationID(db::Executor& executor,
                                                       const util::OrganizationScope& scope) {
  return SelectAll(executor, kSelectActive, {db::P(scope.organization_id())});
}

util::Result<bool> PaymentMethodRepositoryImpl::ExistsByName(
    db::Executor& executor, const util::OrganizationScope& scope, const std::string& name,
    const std::optional<util::Uuid>& exclude_id) {
  // An absent exclude_id is sent as NULL, and the IS NULL test in the statement is needed because
  // id <> NULL is never true and would make the count 0. When a method is saved under its own
  // unchanged name with its own id excluded, the count is 0 and the answer is false. The answer
  // reserves nothing: a concurrent insert can still take the name before the caller writes.
  util::Result<std::int64_t> count = db::QueryCount(
      executor, kCountByName, {db::P(scope.organization_id()), db::P(name), db::P(exclude_id)});
  if (!count.ok()) return count.error();
  return *count > 0;
}

util::Status PaymentMethodRepositoryImpl::Update(db::Executor& executor,
                                                 const util::OrganizationScope& scope,
                                                 entities::PaymentMethod& method) {
  method.updated_at = clock_->Now();
  // The row is found by the scope's organization; method.organization_id is not consulted. Unlike
  // Create, an empty configuration does not select the column default here.
  return db::UpdateOne(
      executor, kUpdate,
      {db::P(method.id), db::P(scope.organization_id()), db::P(method.name), db::P(method.type),
       db::P(method.processor), db::PJson(method.configuration), db::P(method.is_active),
       db::P(method.updated_at)});
}

util::Status PaymentMethodRepositoryImpl::Delete(db::Executor& executor,
                                                 const util::OrganizationScope& scope,
                                                 const util::Uuid& id) {
  // UpdateOne serves a DELETE too, since what matters is whether a row was affected.
  return db::UpdateOne(executor, kDelete, {db::P(id), db::P(scope.organization_id())});
}

util::Result<Page<entities::PaymentMethod>> PaymentMethodRepositoryImpl::List(
    db::Executor& executor, const util::OrganizationScope& scope, const PaymentMethodFilter& filter,
    int limit, std::int64_t offset) {
  // The total ignores limit and offset: with 45 matching rows, limit 20 and offset 40, the page
  // has 5 rows and a total of 45.
  util::Result<db::ListedRows> listed = db::ListRows(
      executor, "payment_methods", kColumns, Where(scope, filter), limit, offset, kListOrder);
  if (!listed.ok()) return listed.error();
  return Page<entities::PaymentMethod>{db::MapRows(listed->rows, FromRow), listed->total};
}

// A free function, as it needs no clock, so other repositories can load methods without holding a
// PaymentMethodRepository.
util::Result<std::vector<entities::PaymentMethod>> SelectPaymentMethodsByIDs(
    db::Executor& executor, const util::OrganizationScope& scope,
    const std::vector<util::Uuid>& ids) {
  return SelectAll(executor, kSelectByIDs, {db::PUuidArray(ids), db::P(scope.organization_id())});
}

}  // namespace repository
