/*
 * Holds the SQL for category rows and runs it on the executor the caller passes in. The statement
 * texts are fixed at start-up, apart from the insert in Create and the list query, which are put
 * together per call. Each of them binds the scope's organization id, so a row of another
 * organization is simply not matched. Rows come back through one mapper, FromRow, which needs the
 * columns of kColumns. Deleting takes several calls in one transaction: GetByIDForUpdate,
 * CountProducts, then Delete, while product writers hold ShareLockCategory.
 */
#include "internal/repository/category_repository.h"

#include <string>

#include "internal/db/statement.h"

namespace repository {
namespace {

// Must hold each column FromRow reads. A new column also needs a place in Create's insert and, if
// it can be edited, in kUpdate.
constexpr std::string_view kColumns =
    "id, organization_id, name, description, business_type, metadata, created_at, updated_at";

// The SELECTs of category rows, built from kColumns.
std::string SelectCategories(std::string_view rest) {
  return "SELECT " + std::string(kColumns) + " FROM categories " + std::string(rest);
}
const std::string kSelectByID = SelectCategories("WHERE id = $1 AND organization_id = $2");
// FOR UPDATE conflicts with the FOR SHARE of kShareLock, so whichever transaction comes second
// waits for the first to end.
const std::string kSelectByIDForUpdate =
    SelectCategories("WHERE id = $1 AND organization_id = $2 FOR UPDATE");
// The array is a single parameter however many ids there are. An empty array matches nothing, a
// repeated id still gives one row, and without ORDER BY the rows come in no set order, so match
// them by id.
const std::string kSelectByIDs =
    SelectCategories("WHERE id = ANY($1::uuid[]) AND organization_id = $2");
// With no such product, or a product without a category, the subquery is NULL; id = NULL is never
// true, so no row comes back.
const std::string kSelectOfProduct = SelectCategories(
    "WHERE id = (SELECT category_id FROM products WHERE id = $1 AND organization_id = $2) "
    "AND organization_id = $2");
// FOR SHARE lets several product writers hold the same category at once and blocks only those who
// want to change or delete it.
constexpr std::string_view kShareLock =
    "SELECT id FROM categories WHERE id = $1 AND organization_id = $2 FOR SHARE";
// $3 is NULL when no category is excluded.
constexpr std::string_view kCountByName =
    "SELECT COUNT(*) AS count FROM categories WHERE organization_id = $1 AND name = $2 "
    "AND ($3::uuid IS NULL OR id <> $3)";
constexpr std::string_view kCountProducts =
    "SELECT COUNT(*) AS count FROM products WHERE category_id = $1 AND organization_id = $2";
// $1 and $2 find the row and $3 to $7 are the new values, in the order Update binds them.
// created_at is not written.
constexpr std::string_view kUpdate =
    "UPDATE categories SET name = $3, description = $4, business_type = $5, metadata = $6, "
    "updated_at = $7 WHERE id = $1 AND organization_id = $2";
constexpr std::string_view kDelete =
    "DELETE FROM categories WHERE id = $1 AND organization_id = $2";

// Reads by column name, so the order in kColumns does not matter here. Of these columns only
// description is read as optional.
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

// The organization condition goes in whatever the filter holds, so an empty filter lists the
// organization's categories and no others.
db::Conditions Where(const util::OrganizationScope& scope, const CategoryFilter& filter) {
  db::Conditions where;
  where.Equals("organization_id", db::P(scope.organization_id()));
  if (filter.business_type.has_value()) where.Equals("business_type", db::P(*filter.business_type));
  if (filter.search.has_value()) where.ContainsInAny({"name", "description"}, *filter.search);
  return where;
}

}  // namespace

// Fills in the id, organization and times on the caller's object before the insert runs, so they
// stay changed even when the insert fails. An organization_id set by the caller is overwritten.
util::Status CategoryRepositoryImpl::Create(db::Executor& executor,
                                            const util::OrganizationScope& scope,
                                            entities::Category& category) {
  if (category.id.IsNil()) category.id = util::Uuid::NewV4();
  category.organization_id = scope.organization_id();
  // One clock reading for both fields, so a new row starts with equal times.
  category.created_at = category.updated_at = clock_->Now();
  db::InsertStatement insert("categories");
  // An empty business_type or a null metadata is left to the column's default in the table, which
  // is why both are read back below.
  insert.Set("id", db::P(category.id))
      .Set("organization_id", db::P(category.organization_id))
      .Set("name", db::P(category.name))
      .Set("description", db::P(category.description))
      .SetOrDefault("business_type", db::P(category.business_type), category.business_type.empty())
      .SetOrDefault("metadata", db::PJson(category.metadata), category.metadata.is_null())
      .Set("created_at", db::P(category.created_at))
      .Set("updated_at", db::P(category.updated_at));
  // Read the defaulted columns back so the caller holds the stored row.
  util::Result<db::Rows> done =
      executor.Exec(insert.Sql("business_type, metadata"), insert.params());
  if (!done.ok()) return done.error();
  // The insert writes a single row, so the first row answered is the one just stored.
  const db::Row row = (*done)[0];
  category.business_type = row.Text("business_type");
  category.metadata = row.JsonObject("metadata");
  return util::Ok();
}

util::Result<entities::Category> CategoryRepositoryImpl::GetByID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(executor, kSelectByID, {db::P(id), db::P(scope.organization_id())}, FromRow);
}

util::Status CategoryRepositoryImpl::ShareLockCategory(db::Executor& tx,
                                                       const util::OrganizationScope& scope,
                                                       const util::Uuid& id) {
  // Only the lock matters, so the id read is dropped and just the error is passed on.
  util::Result<db::Rows> locked =
      db::QueryFirst(tx, kShareLock, {db::P(id), db::P(scope.organization_id())});
  if (!locked.ok()) return locked.error();
  return util::Ok();
}

util::Result<entities::Category> CategoryRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(tx, kSelectByIDForUpdate, {db::P(id), db::P(scope.organization_id())},
                      FromRow);
}

// The number holds for a delete decision only while the same transaction keeps the lock from
// GetByIDForUpdate; otherwise a product may be filed right after the count.
util::Result<std::int64_t> CategoryRepositoryImpl::CountProducts(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryCount(executor, kCountProducts, {db::P(id), db::P(scope.organization_id())});
}

// For a rename, pass the category's own id as exclude_id: saving it under its unchanged name then
// counts 0 and gives false, where nullopt would count 1 and give true. Another transaction can
// still take the name between this check and the write, so the write's own error must be handled
// too.
util::Result<bool> CategoryRepositoryImpl::ExistsByName(
    db::Executor& executor, const util::OrganizationScope& scope, const std::string& name,
    const std::optional<util::Uuid>& exclude_id) {
  util::Result<std::int64_t> count = db::QueryCount(
      executor, kCountByName, {db::P(scope.organization_id()), db::P(name), db::P(exclude_id)});
  if (!count.ok()) return count.error();
  return *count > 0;
}

// Writes the fields as they stand, so values from an old read overwrite newer ones; read with
// GetByIDForUpdate in the same transaction to prevent that. Unlike in Create, an empty
// business_type is not replaced by the column's default.
util::Status CategoryRepositoryImpl::Update(db::Executor& executor,
                                            const util::OrganizationScope& scope,
                                            entities::Category& category) {
  category.updated_at = clock_->Now();
  return db::UpdateOne(executor, kUpdate,
                       {db::P(category.id), db::P(scope.organization_id()), db::P(category.name),
                        db::P(category.description), db::P(category.business_type),
                        db::PJson(category.metadata), db::P(category.updated_at)});
}

// Goes through UpdateOne because a DELETE, like an UPDATE, reports its affected rows, and none
// means the category was not found. It does not look at products itself.
util::Status CategoryRepositoryImpl::Delete(db::Executor& executor,
                                            const util::OrganizationScope& scope,
                                            const util::Uuid& id) {
  return db::UpdateOne(executor, kDelete, {db::P(id), db::P(scope.organization_id())});
}

util::Result<Page<entities::Category>> CategoryRepositoryImpl::List(
    db::Executor& executor, const util::OrganizationScope& scope, const CategoryFilter& filter,
    int limit, std::int64_t offset) {
  util::Result<db::ListedRows> listed =
      db::ListRows(executor, "categories", kColumns, Where(scope, filter), limit, offset);
  if (!listed.ok()) return listed.error();
  return Page<entities::Category>{db::MapRows(listed->rows, FromRow), listed->total};
}

// Only pairs the text with its parameters; the caller runs it and maps the answer with
// CategoryRows.
Query CategoriesByIDs(const util::OrganizationScope& scope, const std::vector<util::Uuid>& ids) {
  return {kSelectByIDs, {db::PUuidArray(ids), db::P(scope.organization_id())}};
}

Query CategoryOfProduct(const util::OrganizationScope& scope, const util::Uuid& product_id) {
  return {kSelectOfProduct, {db::P(product_id), db::P(scope.organization_id())}};
}

// Fits the rows of both queries above, since both select kColumns.
std::vector<entities::Category> CategoryRows(const db::Rows& rows) {
  return db::MapRows(rows, FromRow);
}

}  // namespace repository
