/*
 * Keeps product variants in SQL. A variant row has no organization of its own, so the scoped
 * statements join its product and compare that product's organization. Three paths take product
 * ids without a scope: VariantsOfProducts, ExistsByName and CountByProduct; their callers must
 * already know that the products belong to the right organization. Create and Update both finish
 * in KeepStoredMetadata, which turns an empty result into "record not found" and copies the stored
 * metadata back to the caller.
 */
#include "internal/repository/product_variant_repository.h"

#include <string>

#include "internal/db/statement.h"
#include "internal/util/decimal.h"

namespace repository {
namespace {

// The v. prefix is needed because products, joined in the scoped reads, also has columns such as
// id, name and cost, and a bare name would be ambiguous. The result columns still carry the bare
// names, which FromRow looks up.
constexpr std::string_view kColumns =
    "v.id, v.product_id, v.name, v.price_modifier, v.cost, v.metadata, v.created_at, "
    "v.updated_at";

// The SELECTs of variant rows, built from kColumns; the scoped ones join the
// product for its organization.
std::string SelectVariants(std::string_view rest) {
  return "SELECT " + std::string(kColumns) + " FROM product_variants v " + std::string(rest);
}
const std::string kSelectByID = SelectVariants(
    "JOIN products p ON p.id = v.product_id WHERE v.id = $1 AND p.organization_id = $2");
// Extends kSelectByID, so it must stay below it: strings in one source file are initialized from
// top to bottom. OF v locks the variant row only; a plain FOR UPDATE would lock the joined product
// row as well.
const std::string kSelectByIDForUpdate = kSelectByID + " FOR UPDATE OF v";
const std::string kSelectByProduct = SelectVariants(
    "JOIN products p ON p.id = v.product_id WHERE v.product_id = $1 AND p.organization_id = $2 "
    "ORDER BY v.created_at, v.id");
// Has no organization condition, so the ids must come from products already read within the scope.
// The order runs across all the products, and a caller that splits the rows by product keeps it
// within each.
const std::string kSelectByProducts =
    SelectVariants("WHERE v.product_id = ANY($1::uuid[]) ORDER BY v.created_at, v.id");
// Writes no row unless the product ($2) is the organization's ($9).
constexpr std::string_view kInsert =
    "INSERT INTO product_variants (id, product_id, name, price_modifier, cost, metadata, "
    "created_at, updated_at) SELECT $1, p.id, $3, $4, $5, $6, $7, $8 FROM products p "
    "WHERE p.id = $2 AND p.organization_id = $9 RETURNING metadata";
// $3 is NULL when no variant is excluded.
constexpr std::string_view kCountByName =
    "SELECT COUNT(*) AS count FROM product_variants WHERE product_id = $1 AND name = $2 "
    "AND ($3::uuid IS NULL OR id <> $3)";
// Filters by product id alone, with no organization condition.
constexpr std::string_view kCountByProduct =
    "SELECT COUNT(*) AS count FROM product_variants WHERE product_id = $1";
// product_id is not in the SET list, so an update never moves a variant to another product.
// RETURNING needs the v. prefix because products has a metadata column too.
constexpr std::string_view kUpdate =
    "UPDATE product_variants v SET name = $3, price_modifier = $4, cost = $5, metadata = $6, "
    "updated_at = $7 FROM products p WHERE v.id = $1 AND p.id = v.product_id "
    "AND p.organization_id = $2 RETURNING v.metadata";
// USING brings in the product for the organization check; only the variant row is deleted.
constexpr std::string_view kDelete =
    "DELETE FROM product_variants v USING products p WHERE v.id = $1 AND p.id = v.product_id "
    "AND p.organization_id = $2";

// jsonb keeps its own key order, so the caller takes the metadata as stored;
// a write that returned no row found no variant.
util::Status KeepStoredMetadata(util::Result<db::Rows> written, entities::ProductVariant& variant) {
  // A failed statement is reported as its own error, before the empty result is read as "not
  // found". The variant's metadata is replaced only after both checks pass.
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

// Passes an error through unchanged; no rows gives an empty vector, not an error.
util::Result<std::vector<entities::ProductVariant>> AllRows(util::Result<db::Rows> rows) {
  if (!rows.ok()) return rows.error();
  return db::MapRows(*rows, FromRow);
}

}  // namespace

// Only builds the query and runs nothing, so a product read can send it along with others in one
// round trip and hand the rows to VariantRows.
Query VariantsOfProducts(const std::vector<util::Uuid>& product_ids) {
  return {kSelectByProducts, {db::PUuidArray(product_ids)}};
}

std::vector<entities::ProductVariant> VariantRows(const db::Rows& rows) {
  return db::MapRows(rows, FromRow);
}

// The insert selects from products, so a missing or foreign product yields no row to insert and
// the caller gets "record not found" instead of a foreign key error. The id and timestamps set on
// the variant beforehand remain even then.
util::Status ProductVariantRepositoryImpl::Create(db::Executor& executor,
                                                  const util::OrganizationScope& scope,
                                                  entities::ProductVariant& variant) {
  if (variant.id.IsNil()) variant.id = util::Uuid::NewV4();
  variant.created_at = variant.updated_at = clock_->Now();
  // Pricing is stored as sent: a zero modifier or cost equals the column default anyway.
  return KeepStoredMetadata(
      executor.Exec(kInsert, {db::P(variant.id), db::P(variant.product_id), db::P(variant.name),
                              db::PMoney(variant.price_modifier), db::PMoney(variant.cost),
                              db::PJson(variant.metadata), db::P(variant.created_at),
                              db::P(variant.updated_at), db::P(scope.organization_id())}),
      variant);
}

util::Result<entities::ProductVariant> ProductVariantRepositoryImpl::GetByID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(executor, kSelectByID, {db::P(id), db::P(scope.organization_id())}, FromRow);
}

// Call it inside an open transaction, since the row lock ends with it.
util::Result<entities::ProductVariant> ProductVariantRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(tx, kSelectByIDForUpdate, {db::P(id), db::P(scope.organization_id())},
                      FromRow);
}

// A product that is unknown or belongs to another organization gives an empty list, the same
// answer as a product without variants.
util::Result<std::vector<entities::ProductVariant>> ProductVariantRepositoryImpl::GetByProductID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& product_id) {
  return AllRows(
      executor.Exec(kSelectByProduct, {db::P(product_id), db::P(scope.organization_id())}));
}

// Names are compared within one product, so two products may each have a variant called "Large".
// Passing the variant's own id as exclude_id lets it keep its name during an edit.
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

// Finds the row by variant.id and the scope; variant.product_id is not used, so changing it has no
// effect on the stored row. updated_at changes on the caller's object even if the write fails.
util::Status ProductVariantRepositoryImpl::Update(db::Executor& executor,
                                                  const util::OrganizationScope& scope,
                                                  entities::ProductVariant& variant) {
  variant.updated_at = clock_->Now();
  return KeepStoredMetadata(
      executor.Exec(kUpdate,
                    {db::P(variant.id), db::P(scope.organization_id()), db::P(variant.name),
                     db::PMoney(variant.price_modifier), db::PMoney(variant.cost),
                     db::PJson(variant.metadata), db::P(variant.updated_at)}),
      variant);
}

// The parameters are the variant's id and then the organization, matching $1 and $2 in kDelete.
util::Status ProductVariantRepositoryImpl::Delete(db::Executor& executor,
                                                  const util::OrganizationScope& scope,
                                                  const util::Uuid& id) {
  return db::UpdateOne(executor, kDelete, {db::P(id), db::P(scope.organization_id())});
}

}  // namespace repository
