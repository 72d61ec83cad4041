#include "internal/repository/outlet_repository.h"

#include "internal/db/statement.h"
#include "internal/util/decimal.h"

namespace repository {
namespace {

constexpr std::string_view kColumns =
    "id, organization_id, name, address, timezone, currency, tax_rate, is_active, created_at, "
    "updated_at";

const std::vector<std::string_view> kFilterColumns = {
    "id", "organization_id", "name", "address", "timezone", "currency", "tax_rate", "is_active"};

constexpr std::string_view kSelectByID =
    "SELECT id, organization_id, name, address, timezone, currency, tax_rate, is_active, "
    "created_at, updated_at FROM outlets WHERE id = $1 ORDER BY id LIMIT 1";
constexpr std::string_view kSelectByOrganization =
    "SELECT id, organization_id, name, address, timezone, currency, tax_rate, is_active, "
    "created_at, updated_at FROM outlets WHERE organization_id = $1";
constexpr std::string_view kCountByOrganization =
    "SELECT COUNT(*) AS count FROM outlets WHERE organization_id = $1";
constexpr std::string_view kSelectPageByOrganization =
    "SELECT id, organization_id, name, address, timezone, currency, tax_rate, is_active, "
    "created_at, updated_at FROM outlets WHERE organization_id = $1 LIMIT $2 OFFSET $3";
// $2 and $3 are NULL when the search leaves them open; $3 is an ILIKE pattern.
constexpr std::string_view kCountSearchByOrganization =
    "SELECT COUNT(*) AS count FROM outlets WHERE organization_id = $1 "
    "AND ($2::boolean IS NULL OR is_active = $2) "
    "AND ($3::text IS NULL OR name ILIKE $3 ESCAPE '\\')";
constexpr std::string_view kSelectSearchPageByOrganization =
    "SELECT id, organization_id, name, address, timezone, currency, tax_rate, is_active, "
    "created_at, updated_at FROM outlets WHERE organization_id = $1 "
    "AND ($2::boolean IS NULL OR is_active = $2) "
    "AND ($3::text IS NULL OR name ILIKE $3 ESCAPE '\\') LIMIT $4 OFFSET $5";
constexpr std::string_view kUpdate =
    "UPDATE outlets SET organization_id = $2, name = $3, address = $4, timezone = $5, "
    "currency = $6, tax_rate = $7, is_active = $8, updated_at = $9 WHERE id = $1";
constexpr std::string_view kUpdateActiveStatus =
    "UPDATE outlets SET is_active = $2, updated_at = $3 WHERE id = $1";
constexpr std::string_view kDelete = "DELETE FROM outlets WHERE id = $1";

entities::Outlet FromRow(const db::Row& row) {
  entities::Outlet outlet;
  outlet.id = row.Uuid("id");
  outlet.organization_id = row.Uuid("organization_id");
  outlet.name = row.Text("name");
  outlet.address = row.OptText("address");
  outlet.timezone = row.OptText("timezone");
  outlet.currency = row.Text("currency");
  outlet.tax_rate = row.Fixed("tax_rate", util::kTaxRateScale);
  outlet.is_active = row.Bool("is_active");
  outlet.created_at = row.Time("created_at");
  outlet.updated_at = row.Time("updated_at");
  return outlet;
}

// An ILIKE pattern matching names that contain text literally.
std::string ContainsPattern(std::string_view text) {
  std::string pattern = "%";
  for (const char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

util::Result<std::vector<entities::Outlet>> AllRows(util::Result<db::Rows> rows) {
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

}  // namespace

util::Status OutletRepositoryImpl::Create(entities::Outlet& outlet) { return Create(*db_, outlet); }

util::Status OutletRepositoryImpl::Create(db::Executor& tx, entities::Outlet& outlet) {
  if (outlet.id.IsNil()) outlet.id = util::Uuid::NewV4();
  outlet.created_at = outlet.updated_at = util::Now();
  db::InsertStatement insert("outlets");
  insert.Set("id", db::P(outlet.id))
      .Set("organization_id", db::P(outlet.organization_id))
      .Set("name", db::P(outlet.name))
      .Set("address", db::P(outlet.address))
      .Set("timezone", db::P(outlet.timezone))
      .SetOrDefault("currency", db::P(outlet.currency), outlet.currency.empty())
      .SetOrDefault("tax_rate", db::PFixed(outlet.tax_rate, util::kTaxRateScale),
                    outlet.tax_rate == 0)
      .SetOrDefault("is_active", db::P(outlet.is_active), !outlet.is_active)
      .Set("created_at", db::P(outlet.created_at))
      .Set("updated_at", db::P(outlet.updated_at));
  // Read the defaulted columns back so the caller holds the stored row.
  util::Result<db::Rows> done =
      tx.Exec(insert.Sql("currency, tax_rate, is_active"), insert.params());
  if (!done.ok()) return done.error();
  const db::Row row = (*done)[0];
  outlet.currency = row.Text("currency");
  outlet.tax_rate = row.Fixed("tax_rate", util::kTaxRateScale);
  outlet.is_active = row.Bool("is_active");
  return util::Ok();
}

util::Result<entities::Outlet> OutletRepositoryImpl::GetByID(const util::Uuid& id) {
  util::Result<db::Rows> rows = db::QueryFirst(*db_, kSelectByID, {db::P(id)});
  if (!rows.ok()) return rows.error();
  return FromRow((*rows)[0]);
}

util::Result<std::vector<entities::Outlet>> SelectOutletsOfOrganization(
    db::Executor& executor, const util::Uuid& organization_id) {
  return AllRows(executor.Exec(kSelectByOrganization, {db::P(organization_id)}));
}

util::Result<std::vector<entities::Outlet>> OutletRepositoryImpl::GetByOrganizationID(
    const util::Uuid& organization_id) {
  return SelectOutletsOfOrganization(*db_, organization_id);
}

util::Result<Page<entities::Outlet>> OutletRepositoryImpl::GetByOrganizationIDWithPagination(
    const util::Uuid& organization_id, int limit, std::int64_t offset) {
  util::Result<std::int64_t> total =
      db::QueryCount(*db_, kCountByOrganization, {db::P(organization_id)});
  if (!total.ok()) return total.error();
  util::Result<std::vector<entities::Outlet>> outlets = AllRows(
      db_->Exec(kSelectPageByOrganization, {db::P(organization_id), db::P(limit), db::P(offset)}));
  if (!outlets.ok()) return outlets.error();
  return Page<entities::Outlet>{std::move(*outlets), *total};
}

util::Result<Page<entities::Outlet>> OutletRepositoryImpl::SearchByOrganization(
    const util::Uuid& organization_id, const OutletSearch& search, int limit, std::int64_t offset) {
  db::Params params = {db::P(organization_id), db::P(search.is_active),
                       search.name_contains.has_value()
                           ? db::P(ContainsPattern(*search.name_contains))
                           : db::Null()};
  util::Result<std::int64_t> total = db::QueryCount(*db_, kCountSearchByOrganization, params);
  if (!total.ok()) return total.error();
  params.push_back(db::P(limit));
  params.push_back(db::P(offset));
  util::Result<std::vector<entities::Outlet>> outlets =
      AllRows(db_->Exec(kSelectSearchPageByOrganization, params));
  if (!outlets.ok()) return outlets.error();
  return Page<entities::Outlet>{std::move(*outlets), *total};
}

util::Status OutletRepositoryImpl::Update(entities::Outlet& outlet) {
  outlet.updated_at = util::Now();
  return db::UpdateOne(*db_, kUpdate,
                       {db::P(outlet.id), db::P(outlet.organization_id), db::P(outlet.name),
                        db::P(outlet.address), db::P(outlet.timezone), db::P(outlet.currency),
                        db::PFixed(outlet.tax_rate, util::kTaxRateScale), db::P(outlet.is_active),
                        db::P(outlet.updated_at)});
}

util::Status OutletRepositoryImpl::Delete(const util::Uuid& id) {
  return db::ExecOnly(*db_, kDelete, {db::P(id)});
}

util::Status OutletRepositoryImpl::UpdateActiveStatus(const util::Uuid& id, bool is_active) {
  return db::ExecOnly(*db_, kUpdateActiveStatus, {db::P(id), db::P(is_active), db::P(util::Now())});
}

util::Result<Page<entities::Outlet>> OutletRepositoryImpl::List(const db::Filters& filters,
                                                                int limit, std::int64_t offset) {
  util::Result<db::ListedRows> listed =
      db::ListRows(*db_, "outlets", kColumns, filters, kFilterColumns, limit, offset);
  if (!listed.ok()) return listed.error();
  return Page<entities::Outlet>{db::MapRows(listed->rows, FromRow), listed->total};
}

util::Result<std::int64_t> OutletRepositoryImpl::Count(const db::Filters& filters) {
  return db::CountRows(*db_, "outlets", filters, kFilterColumns);
}

}  // namespace repository
