#include "internal/repository/outlet_setting_repository.h"

#include "internal/db/statement.h"

namespace repository {
namespace {

constexpr std::string_view kSelectByID =
    "SELECT id, outlet_id, key, value, created_at, updated_at FROM outlet_settings "
    "WHERE id = $1 ORDER BY id LIMIT 1";
constexpr std::string_view kSelectByOutletAndKey =
    "SELECT id, outlet_id, key, value, created_at, updated_at FROM outlet_settings "
    "WHERE outlet_id = $1 AND key = $2 ORDER BY id LIMIT 1";
constexpr std::string_view kSelectByOutlet =
    "SELECT id, outlet_id, key, value, created_at, updated_at FROM outlet_settings "
    "WHERE outlet_id = $1";
constexpr std::string_view kSelectPrinterSettings =
    "SELECT id, outlet_id, key, value, created_at, updated_at FROM outlet_settings "
    "WHERE outlet_id = $1 AND key IN ($2, $3, $4, $5, $6, $7)";
constexpr std::string_view kInsert =
    "INSERT INTO outlet_settings (id, outlet_id, key, value, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6)";
constexpr std::string_view kUpsert =
    "INSERT INTO outlet_settings (id, outlet_id, key, value, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6) "
    "ON CONFLICT (outlet_id, key) DO UPDATE SET value = EXCLUDED.value, "
    "updated_at = EXCLUDED.updated_at "
    "RETURNING id, created_at";
constexpr std::string_view kUpdate =
    "UPDATE outlet_settings SET outlet_id = $2, key = $3, value = $4, updated_at = $5 "
    "WHERE id = $1";
constexpr std::string_view kDelete = "DELETE FROM outlet_settings WHERE id = $1";
constexpr std::string_view kDeleteByOutletAndKey =
    "DELETE FROM outlet_settings WHERE outlet_id = $1 AND key = $2";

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

util::Result<entities::OutletSetting> First(db::Executor& executor, std::string_view sql,
                                            const db::Params& params) {
  util::Result<db::Rows> rows = db::QueryFirst(executor, sql, params);
  if (!rows.ok()) return rows.error();
  return FromRow((*rows)[0]);
}

util::Result<std::vector<entities::OutletSetting>> AllRows(util::Result<db::Rows> rows) {
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

// Gives a new row its id and time stamps, and returns the insert's parameters.
db::Params PrepareInsert(entities::OutletSetting& setting) {
  if (setting.id.IsNil()) setting.id = util::Uuid::NewV4();
  setting.created_at = setting.updated_at = util::Now();
  return {db::P(setting.id),    db::P(setting.outlet_id),  db::P(setting.key),
          db::P(setting.value), db::P(setting.created_at), db::P(setting.updated_at)};
}

}  // namespace

util::Status OutletSettingRepositoryImpl::Create(entities::OutletSetting& setting) {
  return db::ExecOnly(*db_, kInsert, PrepareInsert(setting));
}

util::Result<entities::OutletSetting> OutletSettingRepositoryImpl::GetByID(const util::Uuid& id) {
  return First(*db_, kSelectByID, {db::P(id)});
}

util::Result<entities::OutletSetting> OutletSettingRepositoryImpl::GetByOutletIDAndKey(
    const util::Uuid& outlet_id, const std::string& key) {
  return First(*db_, kSelectByOutletAndKey, {db::P(outlet_id), db::P(key)});
}

util::Result<std::vector<entities::OutletSetting>> OutletSettingRepositoryImpl::GetByOutletID(
    const util::Uuid& outlet_id) {
  return AllRows(db_->Exec(kSelectByOutlet, {db::P(outlet_id)}));
}

util::Status OutletSettingRepositoryImpl::Update(entities::OutletSetting& setting) {
  setting.updated_at = util::Now();
  return db::UpdateOne(*db_, kUpdate,
                       {db::P(setting.id), db::P(setting.outlet_id), db::P(setting.key),
                        db::P(setting.value), db::P(setting.updated_at)});
}

util::Status OutletSettingRepositoryImpl::Upsert(entities::OutletSetting& setting) {
  util::Result<db::Rows> done = db_->Exec(kUpsert, PrepareInsert(setting));
  if (!done.ok()) return done.error();
  // On a conflict the row already there keeps its id and creation time.
  const db::Row row = (*done)[0];
  setting.id = row.Uuid("id");
  setting.created_at = row.Time("created_at");
  return util::Ok();
}

util::Status OutletSettingRepositoryImpl::Delete(const util::Uuid& id) {
  return db::ExecOnly(*db_, kDelete, {db::P(id)});
}

util::Status OutletSettingRepositoryImpl::DeleteByOutletIDAndKey(const util::Uuid& outlet_id,
                                                                 const std::string& key) {
  return db::ExecOnly(*db_, kDeleteByOutletAndKey, {db::P(outlet_id), db::P(key)});
}

util::Result<std::vector<entities::OutletSetting>>
OutletSettingRepositoryImpl::GetPrinterSettingsByOutletID(const util::Uuid& outlet_id) {
  db::Params params = {db::P(outlet_id)};
  for (std::string_view key : entities::kPrinterSettingKeys) params.push_back(db::P(key));
  return AllRows(db_->Exec(kSelectPrinterSettings, params));
}

}  // namespace repository
