#include "internal/repository/product_variant_repository.h"

#include "internal/db/statement.h"
#include "internal/util/decimal.h"

namespace repository {
namespace {

constexpr std::string_view kSelectByID =
    "SELECT v.id, v.product_id, v.name, v.price_modifier, v.cost, v.metadata, v.created_at, "
    "v.updated_at FROM product_variants v JOIN products p ON p.id = v.product_id "
    "WHERE v.id = $1 AND p.organization_id = $2";
const std::string kSelectByIDForUpdate = std::string(kSelectByID) + " FOR UPDATE OF v";
constexpr std::string_view kSelectByIDs =
    "SELECT v.id, v.product_id, v.name, v.price_modifier, v.cost, v.metadata, v.created_at, "
    "v.updated_at FROM product_variants v JOIN products p ON p.id = v.product_id "
    "WHERE v.id = ANY($1::uuid[]) AND p.organization_id = $2";
constexpr std::string_view kSelectByProduct =
    "SELECT v.id, v.product_id, v.name, v.price_modifier, v.cost, v.metadata, v.created_at, "
    "v.updated_at FROM product_variants v JOIN products p ON p.id = v.product_id "
    "WHERE v.product_id = $1 AND p.organization_id = $2 ORDER BY v.created_at, v.id";
constexpr std::string_view kSelectByProducts =
    "SELECT id, product_id, name, price_modifier, cost, metadata, created_at, updated_at "
    "FROM product_variants WHERE product_id = ANY($1::uuid[]) ORDER BY created_at, id";
// $3 is NULL when no variant is excluded.
constexpr std::string_view kCountByName =
    "SELECT COUNT(*) AS count FROM product_variants WHERE product_id = $1 AND name = $2 "
    "AND ($3::uuid IS NULL OR id <> $3)";
constexpr std::string_view kCountByProduct =
    "SELECT COUNT(*) AS count FROM product_variants WHERE product_id = $1";
constexpr std::string_view kUpdate =
    "UPDATE product_variants v SET name = $3, price_modifier = $4, cost = $5, metadata = $6, "
    "updated_at = $7 FROM products p WHERE v.id = $1 AND p.id = v.product_id "
    "AND p.organization_id = $2 RETURNING v.metadata";
constexpr std::string_view kDelete =
    "DELETE FROM product_variants v USING products p WHERE v.id = $1 AND p.id = v.product_id "
    "AND p.organization_id = $2";

// jsonb keeps its own key order, so the caller takes the metadata as stored;
// a write that returned no row found no variant.
util::Status KeepStoredMetadata(util::Result<db::Rows> written, entities::ProductVariant& variant) {
  if (!written.ok()) return written.error();
  if (written->empty()) return util::NotFoundError();
  variant.metadata = (*written)[0].JsonObject("metadata");
  return util::Ok();
}

entities::ProductVariant FromRow(const db::Row& row) {
  entities::ProductVariant variant;
  variant.id = row.Uuid("id");
  variant.product_id = row.Uuid("product_id");
  variant.name = row.Text("name");
  variant.price_modifier = row.Money("price_modifier");
  variant.cost = row.Money("cost");
  variant.metadata = row.JsonObject("metadata");
  variant.created_at = row.Time("created_at");
  variant.updated_at = row.Time("updated_at");
  return variant;
}

util::Result<std::vector<entities::ProductVariant>> AllRows(util::Result<db::Rows> rows) {
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

}  // namespace

util::Result<std::vector<entities::ProductVariant>> SelectVariantsOfProducts(
    db::Executor& executor, const std::vector<util::Uuid>& product_ids) {
  return AllRows(executor.Exec(kSelectByProducts, {db::PUuidArray(product_ids)}));
}

util::Status ProductVariantRepositoryImpl::Create(db::Executor& executor,
                                                  entities::ProductVariant& variant) {
  if (variant.id.IsNil()) variant.id = util::Uuid::NewV4();
  variant.created_at = variant.updated_at = clock_->Now();
  // Pricing is stored as sent: a zero modifier or cost equals the column default anyway.
  db::InsertStatement insert("product_variants");
  insert.Set("id", db::P(variant.id))
      .Set("product_id", db::P(variant.product_id))
      .Set("name", db::P(variant.name))
      .Set("price_modifier", db::PMoney(variant.price_modifier))
      .Set("cost", db::PMoney(variant.cost))
      .Set("metadata", db::PJson(variant.metadata))
      .Set("created_at", db::P(variant.created_at))
      .Set("updated_at", db::P(variant.updated_at));
  return KeepStoredMetadata(executor.Exec(insert.Sql("metadata"), insert.params()), variant);
}

util::Result<entities::ProductVariant> ProductVariantRepositoryImpl::GetByID(
    db::Executor& executor, const util::Uuid& organization_id, const util::Uuid& id) {
  util::Result<db::Rows> rows =
      db::QueryFirst(executor, kSelectByID, {db::P(id), db::P(organization_id)});
  if (!rows.ok()) return rows.error();
  return FromRow((*rows)[0]);
}

util::Result<entities::ProductVariant> ProductVariantRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::Uuid& organization_id, const util::Uuid& id) {
  return db::QueryOne(tx, kSelectByIDForUpdate, {db::P(id), db::P(organization_id)}, FromRow);
}

util::Result<std::vector<entities::ProductVariant>> ProductVariantRepositoryImpl::GetByIDs(
    db::Executor& executor, const util::Uuid& organization_id, const std::vector<util::Uuid>& ids) {
  util::Result<db::Rows> rows =
      executor.Exec(kSelectByIDs, {db::PUuidArray(ids), db::P(organization_id)});
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

util::Result<std::vector<entities::ProductVariant>> ProductVariantRepositoryImpl::GetByProductID(
    db::Executor& executor, const util::Uuid& organization_id, const util::Uuid& product_id) {
  return AllRows(executor.Exec(kSelectByProduct, {db::P(product_id), db::P(organization_id)}));
}

util::Result<bool> ProductVariantRepositoryImpl::ExistsByName(
    db::Executor& executor, const util::Uuid& product_id, const std::string& name,
    const std::optional<util::Uuid>& exclude_id) {
  util::Result<std::int64_t> count =
      db::QueryCount(executor, kCountByName, {db::P(product_id), db::P(name), db::P(exclude_id)});
  if (!count.ok()) return count.error();
  return *count > 0;
}

util::Result<std::int64_t> ProductVariantRepositoryImpl::CountByProduct(
    db::Executor& executor, const util::Uuid& product_id) {
  return db::QueryCount(executor, kCountByProduct, {db::P(product_id)});
}

util::Status ProductVariantRepositoryImpl::Update(db::Executor& executor,
                                                  const util::Uuid& organization_id,
                                                  entities::ProductVariant& variant) {
  variant.updated_at = clock_->Now();
  return KeepStoredMetadata(
      executor.Exec(kUpdate, {db::P(variant.id), db::P(organization_id), db::P(variant.name),
                              db::PMoney(variant.price_modifier), db::PMoney(variant.cost),
                              db::PJson(variant.metadata), db::P(variant.updated_at)}),
      variant);
}

util::Status ProductVariantRepositoryImpl::Delete(db::Executor& executor,
                                                  const util::Uuid& organization_id,
                                                  const util::Uuid& id) {
  return db::UpdateOne(executor, kDelete, {db::P(id), db::P(organization_id)});
}

}  // namespace repository
