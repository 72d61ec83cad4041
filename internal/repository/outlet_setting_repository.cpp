/*
 * Stores the key and value settings of outlets in PostgreSQL. A setting row carries no
 * organization of its own, so each statement goes through the outlets table and compares that
 * outlet's organization with the caller's scope; a setting of a foreign outlet is neither read nor
 * written. Create and Upsert share one step that completes the record and builds the parameters,
 * and differ in what happens when the outlet already has the key. Reads share one column list and
 * one row mapper.
 */
#include "internal/repository/outlet_setting_repository.h"

#include <string>

#include "internal/db/statement.h"

namespace repository {
namespace {

// The "s." prefix is needed because outlets also has id, created_at and updated_at, which would be
// ambiguous in the join. PostgreSQL drops the prefix from the result's column names, so FromRow
// looks up plain "id".
constexpr std::string_view kColumns =
    "s.id, s.outlet_id, s.key, s.value, s.created_at, s.updated_at";

// The SELECTs of setting rows, built from kColumns: each joins the setting's
// outlet and names the organization ($2).
std::string SelectSettings(std::string_view rest) {
  return "SELECT " + std::string(kColumns) +
         " FROM outlet_settings s JOIN outlets o ON o.id = s.outlet_id WHERE " + std::string(rest);
}
const std::string kSelectByID = SelectSettings("s.id = $1 AND o.organization_id = $2");
const std::string kSelectByOutletAndKey = SelectSettings(
    "s.outlet_id = $1 AND o.organization_id = $2 AND s.key = $3 ORDER BY s.id LIMIT 1");
const std::string kSelectByOutlet = SelectSettings("s.outlet_id = $1 AND o.organization_id = $2");
// Holds exactly six key placeholders, $3 to $8, to be filled from entities::kPrinterSettingKeys.
// If that list grows or shrinks, this text must change with it, or the number of parameters no
// longer fits the statement.
const std::string kSelectPrinterSettings = SelectSettings(
    "s.outlet_id = $1 AND o.organization_id = $2 AND s.key IN ($3, $4, $5, $6, $7, $8)");
// The inserts write only for an outlet of the organization ($7): for any
// other outlet they insert nothing.
constexpr std::string_view kInsert =
    "INSERT INTO outlet_settings (id, outlet_id, key, value, created_at, updated_at) "
    "SELECT $1::uuid, o.id, $3, $4, $5::timestamptz, $6::timestamptz FROM outlets o "
    "WHERE o.id = $2 AND o.organization_id = $7";
// Takes the same seven parameters in the same order as kInsert, since PrepareInsert serves both.
// ON CONFLICT needs a unique index on (outlet_id, key); for a key the outlet already has, the
// value and updated_at are replaced and the row's id and created_at stay.
constexpr std::string_view kUpsert =
    "INSERT INTO outlet_settings (id, outlet_id, key, value, created_at, updated_at) "
    "SELECT $1::uuid, o.id, $3, $4, $5::timestamptz, $6::timestamptz FROM outlets o "
    "WHERE o.id = $2 AND o.organization_id = $7 "
    "ON CONFLICT (outlet_id, key) DO UPDATE SET value = EXCLUDED.value, "
    "updated_at = EXCLUDED.updated_at "
    "RETURNING id, created_at";
// outlet_id is not among the columns set, so a setting stays with its outlet. The key may change,
// but renaming it to one the same outlet already uses fails on the uniqueness that the upsert
// depends on.
constexpr std::string_view kUpdate =
    "UPDATE outlet_settings s SET key = $3, value = $4, updated_at = $5 FROM outlets o "
    "WHERE s.id = $1 AND o.id = s.outlet_id AND o.organization_id = $2";
constexpr std::string_view kDelete =
    "DELETE FROM outlet_settings s USING outlets o "
    "WHERE s.id = $1 AND o.id = s.outlet_id AND o.organization_id = $2";
// The outlet and key pair identifies at most one setting, and the join to outlets is there purely
// for the organization check.
constexpr std::string_view kDeleteByOutletAndKey =
    "DELETE FROM outlet_settings s USING outlets o "
    "WHERE s.outlet_id = $1 AND o.id = s.outlet_id AND o.organization_id = $2 AND s.key = $3";

entities::OutletSetting FromRow(const db::Row& row) {
  entities::OutletSetting setting;
  setting.id = row.Uuid("id");
  setting.outlet_id = row.Uuid("outlet_id");
  setting.key = row.Text("key");
  setting.value = row.OptText("value");
  setting.created_at = row.Time("created_at");
  setting.updated_at = row.Time("updated_at");
  return setting;
}

// Takes the result of Exec directly, so a failed query passes its error through and the list reads
// need no check of their own.
util::Result<std::vector<entities::OutletSetting>> AllRows(util::Result<db::Rows> rows) {
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

}  // namespace

// Changes the caller's setting before any SQL runs: a nil id is replaced and both stamps get the
// same clock reading. The record keeps these values if the statement fails, so a retry with it
// reuses the id. The list must match $1 to $7 of both insert statements, with the scope's
// organization last.
db::Params OutletSettingRepositoryImpl::PrepareInsert(const util::OrganizationScope& scope,
                                                      entities::OutletSetting& setting) const {
  if (setting.id.IsNil()) setting.id = util::Uuid::NewV4();
  setting.created_at = setting.updated_at = clock_->Now();
  return {db::P(setting.id),
          db::P(setting.outlet_id),
          db::P(setting.key),
          db::P(setting.value),
          db::P(setting.created_at),
          db::P(setting.updated_at),
          db::P(scope.organization_id())};
}

// Runs the insert through UpdateOne because its SELECT can match no outlet. An outlet that is
// unknown or belongs to another organization inserts nothing, and that is reported as a missing
// record instead of passing for success.
util::Status OutletSettingRepositoryImpl::Create(db::Executor& executor,
                                                 const util::OrganizationScope& scope,
                                                 entities::OutletSetting& setting) {
  return db::UpdateOne(executor, kInsert, PrepareInsert(scope, setting));
}

util::Result<entities::OutletSetting> OutletSettingRepositoryImpl::GetByID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(executor, kSelectByID, {db::P(id), db::P(scope.organization_id())}, FromRow);
}

util::Result<entities::OutletSetting> OutletSettingRepositoryImpl::GetByOutletIDAndKey(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id,
    const std::string& key) {
  return db::QueryOne(executor, kSelectByOutletAndKey,
                      {db::P(outlet_id), db::P(scope.organization_id()), db::P(key)}, FromRow);
}

// A foreign outlet gives no rows, just like an outlet without settings, so an empty list does not
// prove that the outlet exists.
util::Result<std::vector<entities::OutletSetting>> OutletSettingRepositoryImpl::GetByOutletID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  return AllRows(
      executor.Exec(kSelectByOutlet, {db::P(outlet_id), db::P(scope.organization_id())}));
}

util::Status OutletSettingRepositoryImpl::Update(db::Executor& executor,
                                                 const util::OrganizationScope& scope,
                                                 entities::OutletSetting& setting) {
  setting.updated_at = clock_->Now();
  return db::UpdateOne(executor, kUpdate,
                       {db::P(setting.id), db::P(scope.organization_id()), db::P(setting.key),
                        db::P(setting.value), db::P(setting.updated_at)});
}

util::Status OutletSettingRepositoryImpl::Upsert(db::Executor& executor,
                                                 const util::OrganizationScope& scope,
                                                 entities::OutletSetting& setting) {
  // No row comes back when the outlet is outside the scope, so reading row 0 below counts on
  // QueryFirst to report an empty result as an error.
  util::Result<db::Rows> done = db::QueryFirst(executor, kUpsert, PrepareInsert(scope, setting));
  if (!done.ok()) return done.error();
  // On a conflict the row already there keeps its id and creation time.
  const db::Row row = (*done)[0];
  // Say the outlet already has the key under id A and the caller passes a nil id. PrepareInsert
  // sets a fresh id B, the conflict keeps A, and this puts A back into the record. updated_at
  // needs no such step, because the value sent is the one stored in either case.
  setting.id = row.Uuid("id");
  setting.created_at = row.Time("created_at");
  return util::Ok();
}

util::Status OutletSettingRepositoryImpl::Delete(db::Executor& executor,
                                                 const util::OrganizationScope& scope,
                                                 const util::Uuid& id) {
  return db::ExecOnly(executor, kDelete, {db::P(id), db::P(scope.organization_id())});
}

util::Status OutletSettingRepositoryImpl::DeleteByOutletIDAndKey(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id,
    const std::string& key) {
  return db::ExecOnly(executor, kDeleteByOutletAndKey,
                      {db::P(outlet_id), db::P(scope.organization_id()), db::P(key)});
}

util::Result<std::vector<entities::OutletSetting>>
OutletSettingRepositoryImpl::GetPrinterSettingsByOutletID(db::Executor& executor,
                                                          const util::OrganizationScope& scope,
                                                          const util::Uuid& outlet_id) {
  db::Params params = {db::P(outlet_id), db::P(scope.organization_id())};
  // Appended in list order after the outlet and the organization, so the keys land on $3 onwards.
  // A printer setting that was not saved is simply absent from the result, and the rows need not
  // follow the order of the keys.
  for (std::string_view key : entities::kPrinterSettingKeys) params.push_back(db::P(key));
  return AllRows(executor.Exec(kSelectPrinterSettings, params));
}

}  // namespace repository
