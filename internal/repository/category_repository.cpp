#include "internal/repository/category_repository.h"

#include "internal/db/statement.h"

namespace repository {
namespace {

constexpr std::string_view kColumns =
    "id, organization_id, name, description, business_type, metadata, created_at, updated_at";

// "search" binds one pattern to both columns.
const db::FilterRules kFilterRules({"id", "organization_id", "name", "description",
                                    "business_type"},
                                   {{"search", "(name ILIKE ? OR description ILIKE ?)"}});

constexpr std::string_view kSelectByID =
    "SELECT id, organization_id, name, description, business_type, metadata, created_at, "
    "updated_at FROM categories WHERE id = $1 ORDER BY id LIMIT 1";
constexpr std::string_view kSelectByIDForShare =
    "SELECT id, organization_id, name, description, business_type, metadata, created_at, "
    "updated_at FROM categories WHERE id = $1 AND organization_id = $2 FOR SHARE";
constexpr std::string_view kSelectByIDForUpdate =
    "SELECT id, organization_id, name, description, business_type, metadata, created_at, "
    "updated_at FROM categories WHERE id = $1 AND organization_id = $2 FOR UPDATE";
constexpr std::string_view kSelectByOrganization =
    "SELECT id, organization_id, name, description, business_type, metadata, created_at, "
    "updated_at FROM categories WHERE organization_id = $1";
constexpr std::string_view kSelectByBusinessType =
    "SELECT id, organization_id, name, description, business_type, metadata, created_at, "
    "updated_at FROM categories WHERE business_type = $1";
constexpr std::string_view kSelectByName =
    "SELECT id, organization_id, name, description, business_type, metadata, created_at, "
    "updated_at FROM categories WHERE organization_id = $1 AND name = $2 ORDER BY id LIMIT 1";
// $3 is NULL when no category is excluded.
constexpr std::string_view kCountByName =
    "SELECT COUNT(*) AS count FROM categories WHERE organization_id = $1 AND name = $2 "
    "AND ($3::uuid IS NULL OR id <> $3)";
constexpr std::string_view kCountProducts =
    "SELECT COUNT(*) AS count FROM products WHERE category_id = $1";
constexpr std::string_view kUpdate =
    "UPDATE categories SET organization_id = $2, name = $3, description = $4, "
    "business_type = $5, metadata = $6, updated_at = $7 WHERE id = $1";
constexpr std::string_view kDelete = "DELETE FROM categories WHERE id = $1";
constexpr std::string_view kSelectByIDs =
    "SELECT id, organization_id, name, description, business_type, metadata, created_at, "
    "updated_at FROM categories WHERE id = ANY($1::uuid[])";

entities::Category FromRow(const db::Row& row) {
  entities::Category category;
  category.id = row.Uuid("id");
  category.organization_id = row.Uuid("organization_id");
  category.name = row.Text("name");
  category.description = row.OptText("description");
  category.business_type = row.Text("business_type");
  category.metadata = row.JsonObject("metadata");
  category.created_at = row.Time("created_at");
  category.updated_at = row.Time("updated_at");
  return category;
}

util::Result<entities::Category> First(db::Executor& executor, std::string_view sql,
                                       const db::Params& params) {
  util::Result<db::Rows> rows = db::QueryFirst(executor, sql, params);
  if (!rows.ok()) return rows.error();
  return FromRow((*rows)[0]);
}

util::Result<std::vector<entities::Category>> AllRows(util::Result<db::Rows> rows) {
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

// The search text matches anywhere in the name or the description; its % and
// _ keep their pattern meaning.
db::Filters WithSearchPattern(db::Filters filters) {
  if (const auto search = filters.find("search");
      search != filters.end() && search->second.has_value()) {
    search->second = "%" + *search->second + "%";
  }
  return filters;
}

}  // namespace

util::Status CategoryRepositoryImpl::Create(entities::Category& category) {
  if (category.id.IsNil()) category.id = util::Uuid::NewV4();
  category.created_at = category.updated_at = util::Now();
  db::InsertStatement insert("categories");
  insert.Set("id", db::P(category.id))
      .Set("organization_id", db::P(category.organization_id))
      .Set("name", db::P(category.name))
      .Set("description", db::P(category.description))
      .SetOrDefault("business_type", db::P(category.business_type), category.business_type.empty())
      .SetOrDefault("metadata", db::PJson(category.metadata), category.metadata.is_null())
      .Set("created_at", db::P(category.created_at))
      .Set("updated_at", db::P(category.updated_at));
  // Read the defaulted columns back so the caller holds the stored row.
  util::Result<db::Rows> done = db_->Exec(insert.Sql("business_type, metadata"), insert.params());
  if (!done.ok()) return done.error();
  const db::Row row = (*done)[0];
  category.business_type = row.Text("business_type");
  category.metadata = row.JsonObject("metadata");
  return util::Ok();
}

util::Result<entities::Category> CategoryRepositoryImpl::GetByID(const util::Uuid& id) {
  return First(*db_, kSelectByID, {db::P(id)});
}

util::Result<entities::Category> CategoryRepositoryImpl::GetByIDForShare(
    db::Executor& tx, const util::Uuid& organization_id, const util::Uuid& id) {
  return First(tx, kSelectByIDForShare, {db::P(id), db::P(organization_id)});
}

util::Result<entities::Category> CategoryRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::Uuid& organization_id, const util::Uuid& id) {
  return First(tx, kSelectByIDForUpdate, {db::P(id), db::P(organization_id)});
}

util::Result<std::int64_t> CategoryRepositoryImpl::CountProducts(db::Executor& tx,
                                                                 const util::Uuid& id) {
  return db::QueryCount(tx, kCountProducts, {db::P(id)});
}

util::Result<std::vector<entities::Category>> CategoryRepositoryImpl::GetByOrganization(
    const util::Uuid& organization_id) {
  return AllRows(db_->Exec(kSelectByOrganization, {db::P(organization_id)}));
}

util::Result<std::vector<entities::Category>> CategoryRepositoryImpl::GetByBusinessType(
    const std::string& business_type) {
  return AllRows(db_->Exec(kSelectByBusinessType, {db::P(business_type)}));
}

util::Result<entities::Category> CategoryRepositoryImpl::GetByName(
    const util::Uuid& organization_id, const std::string& name) {
  return First(*db_, kSelectByName, {db::P(organization_id), db::P(name)});
}

util::Result<bool> CategoryRepositoryImpl::ExistsByName(
    const util::Uuid& organization_id, const std::string& name,
    const std::optional<util::Uuid>& exclude_id) {
  util::Result<std::int64_t> count =
      db::QueryCount(*db_, kCountByName, {db::P(organization_id), db::P(name), db::P(exclude_id)});
  if (!count.ok()) return count.error();
  return *count > 0;
}

util::Status CategoryRepositoryImpl::Update(entities::Category& category) {
  category.updated_at = util::Now();
  return db::UpdateOne(*db_, kUpdate,
                       {db::P(category.id), db::P(category.organization_id), db::P(category.name),
                        db::P(category.description), db::P(category.business_type),
                        db::PJson(category.metadata), db::P(category.updated_at)});
}

util::Status CategoryRepositoryImpl::Delete(const util::Uuid& id) { return Delete(*db_, id); }

util::Status CategoryRepositoryImpl::Delete(db::Executor& tx, const util::Uuid& id) {
  return db::ExecOnly(tx, kDelete, {db::P(id)});
}

util::Result<Page<entities::Category>> CategoryRepositoryImpl::List(const db::Filters& filters,
                                                                    int limit,
                                                                    std::int64_t offset) {
  util::Result<db::ListedRows> listed = db::ListRows(
      *db_, "categories", kColumns, WithSearchPattern(filters), kFilterRules, limit, offset);
  if (!listed.ok()) return listed.error();
  return Page<entities::Category>{db::MapRows(listed->rows, FromRow), listed->total};
}

util::Result<std::int64_t> CategoryRepositoryImpl::Count(const db::Filters& filters) {
  return db::CountRows(*db_, "categories", WithSearchPattern(filters), kFilterRules);
}

util::Result<std::vector<entities::Category>> SelectCategoriesByIDs(
    db::Executor& executor, const std::vector<util::Uuid>& ids) {
  util::Result<db::Rows> rows = executor.Exec(kSelectByIDs, {db::PUuidArray(ids)});
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

}  // namespace repository
