/*
 * Reads and writes the ingredients table within the scope's organization, joining each ingredient
 * that is read to its unit. The two single-row reads and the paged list share one column list, one
 * join and one row mapper, so an ingredient comes out the same whichever way it is fetched. Writes
 * bind the scope's organization and do not use the one in the entity. Stock can change in two
 * ways: Update replaces it with the entity's value, while UpdateStock adds to what the row holds.
 */
#include "internal/repository/ingredient_repository.h"

#include <string>

#include "internal/db/statement.h"
#include "internal/repository/unit_repository.h"
#include "internal/util/paging.h"

namespace repository {
namespace {

// The parameters in Create follow this order; $2 is the scope's organization.
constexpr std::string_view kInsert =
    "INSERT INTO ingredients (id, organization_id, outlet_id, name, unit_id, cost, stock, "
    "is_semi_finished, is_active, metadata, created_at, updated_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)";
// The unit's columns are renamed "u_..." because rows are read by column name;
// the join never reaches a unit of another organization.
constexpr std::string_view kColumns =
    "i.id, i.organization_id, i.outlet_id, i.name, i.unit_id, i.cost, i.stock, "
    "i.is_semi_finished, i.is_active, i.metadata, i.created_at, i.updated_at, u.id AS u_id, "
    "u.organization_id AS u_organization_id, u.outlet_id AS u_outlet_id, u.name AS u_name, "
    "u.abbreviation AS u_abbreviation, u.is_active AS u_is_active, "
    "u.created_at AS u_created_at, u.updated_at AS u_updated_at";
// A LEFT JOIN keeps the ingredient in the result when no unit of its organization matches; an
// inner join would make it vanish from reads and lists.
constexpr std::string_view kTable =
    "ingredients i LEFT JOIN units u ON u.id = i.unit_id AND u.organization_id = i.organization_id";
// Defined before the locking variant below, which is built by appending to this string during
// initialization.
const std::string kSelectByID = "SELECT " + std::string(kColumns) + " FROM " + std::string(kTable) +
                                " WHERE i.id = $1 AND i.organization_id = $2";
// "OF i": the unit is on the nullable side of the join and stays unlocked.
const std::string kSelectByIDForUpdate = kSelectByID + " FOR UPDATE OF i";
// Id and organization come last here, as $10 and $11, unlike in the other single-row statements,
// so the parameter list in Update ends with them.
constexpr std::string_view kUpdate =
    "UPDATE ingredients SET outlet_id = $1, name = $2, unit_id = $3, cost = $4, stock = $5, "
    "is_semi_finished = $6, is_active = $7, metadata = $8, updated_at = $9 "
    "WHERE id = $10 AND organization_id = $11";
// The database adds to the current value under the row's lock: from a stock of 5, concurrent
// changes of +2 and -3 end at 4 in either order. updated_at comes from the database's NOW(), the
// start of the transaction, and not from the caller.
constexpr std::string_view kUpdateStock =
    "UPDATE ingredients SET stock = stock + $1, updated_at = NOW() "
    "WHERE id = $2 AND organization_id = $3";
constexpr std::string_view kDelete =
    "DELETE FROM ingredients WHERE id = $1 AND organization_id = $2";

// The organization condition is added unconditionally; a filter field that is unset adds nothing,
// so an empty filter lists the whole organization.
db::Conditions ListConditions(const util::OrganizationScope& scope,
                              const IngredientFilter& filter) {
  db::Conditions where;
  where.Equals("i.organization_id", db::P(scope.organization_id()));
  if (filter.outlet_id.has_value()) where.Equals("i.outlet_id", db::P(*filter.outlet_id));
  if (filter.search.has_value()) where.ContainsInAny({"i.name"}, *filter.search);
  // Tests whether a value was given, not what it is: a filter of false lists only ingredients that
  // are not semi-finished.
  if (filter.is_semi_finished.has_value()) {
    where.Equals("i.is_semi_finished", db::P(*filter.is_semi_finished));
  }
  return where;
}

entities::Ingredient FromRow(const db::Row& row) {
  entities::Ingredient ingredient;
  ingredient.id = row.Uuid("id");
  ingredient.organization_id = row.Uuid("organization_id");
  ingredient.outlet_id = row.OptUuid("outlet_id");
  ingredient.name = row.Text("name");
  ingredient.unit_id = row.Uuid("unit_id");
  ingredient.cost = row.Money("cost");
  // Create, Update and UpdateStock write with this same scale; using another on one side would
  // shift the stored amounts.
  ingredient.stock = row.Fixed("stock", entities::kIngredientStockScale);
  ingredient.is_semi_finished = row.Bool("is_semi_finished");
  ingredient.is_active = row.Bool("is_active");
  if (!row.IsNull("metadata")) ingredient.metadata = row.JsonObject("metadata");
  ingredient.created_at = row.Time("created_at");
  ingredient.updated_at = row.Time("updated_at");
  // The join matches on u.id, so u_id is NULL exactly when no unit was found. In that case
  // ingredient.unit stays as default-constructed.
  if (!row.IsNull("u_id")) ingredient.unit = UnitFromRow(row, "u_");
  return ingredient;
}

// No metadata is stored as NULL, which FromRow turns back into an unset optional.
db::Param PMetadata(const std::optional<entities::Metadata>& metadata) {
  return metadata.has_value() ? db::PJson(*metadata) : db::Null();
}

}  // namespace

util::Status IngredientRepositoryImpl::Create(db::Executor& executor,
                                              const util::OrganizationScope& scope,
                                              const entities::Ingredient& ingredient) {
  return db::ExecOnly(
      executor, kInsert,
      {db::P(ingredient.id), db::P(scope.organization_id()), db::P(ingredient.outlet_id),
       db::P(ingredient.name), db::P(ingredient.unit_id), db::PMoney(ingredient.cost),
       db::PFixed(ingredient.stock, entities::kIngredientStockScale),
       db::P(ingredient.is_semi_finished), db::P(ingredient.is_active),
       PMetadata(ingredient.metadata), db::P(ingredient.created_at), db::P(ingredient.updated_at)});
}

util::Result<entities::Ingredient> IngredientRepositoryImpl::GetByID(
    db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) {
  // Passing db::NoRowsError selects the error for a missing row; an ingredient of another
  // organization gives the same one.
  return db::QueryOne(executor, kSelectByID, {db::P(id), db::P(scope.organization_id())}, FromRow,
                      db::NoRowsError);
}

util::Result<entities::Ingredient> IngredientRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) {
  // Holding the lock lets a caller read, compute and then Update in one transaction without
  // another writer changing the row in between.
  return db::QueryOne(tx, kSelectByIDForUpdate, {db::P(id), db::P(scope.organization_id())},
                      FromRow, db::NoRowsError);
}

util::Result<Page<entities::Ingredient>> IngredientRepositoryImpl::GetAll(
    db::Executor& executor, const util::OrganizationScope& scope, const IngredientFilter& filter,
    int page, int limit) {
  // The offset skips the earlier pages: page 3 with a limit of 20 starts after 40 rows.
  util::Result<db::ListedRows> listed =
      db::ListRows(executor, kTable, kColumns, ListConditions(scope, filter), limit,
                   util::PageQuery{page, limit}.Offset(), "i.created_at DESC");
  if (!listed.ok()) return listed.error();
  return Page<entities::Ingredient>{db::MapRows(listed->rows, FromRow), listed->total};
}

util::Status IngredientRepositoryImpl::Update(db::Executor& executor,
                                              const util::OrganizationScope& scope,
                                              const entities::Ingredient& ingredient) {
  // The stock is written as an absolute value. When it comes from an earlier read, take that read
  // with GetByIDForUpdate in the same transaction, or an UpdateStock made in between is
  // overwritten.
  return db::UpdateOne(
      executor, kUpdate,
      {db::P(ingredient.outlet_id), db::P(ingredient.name), db::P(ingredient.unit_id),
       db::PMoney(ingredient.cost), db::PFixed(ingredient.stock, entities::kIngredientStockScale),
       db::P(ingredient.is_semi_finished), db::P(ingredient.is_active),
       PMetadata(ingredient.metadata), db::P(ingredient.updated_at), db::P(ingredient.id),
       db::P(scope.organization_id())},
      db::NoRowsError);
}

util::Status IngredientRepositoryImpl::UpdateStock(db::Executor& executor,
                                                   const util::OrganizationScope& scope,
                                                   const util::Uuid& id, std::int64_t quantity) {
  // A negative quantity lowers the stock. Since the statement touches only stock and updated_at,
  // concurrent edits of the name or cost are left alone.
  return db::UpdateOne(executor, kUpdateStock,
                       {db::PFixed(quantity, entities::kIngredientStockScale), db::P(id),
                        db::P(scope.organization_id())},
                       db::NoRowsError);
}

util::Status IngredientRepositoryImpl::Delete(db::Executor& executor,
                                              const util::OrganizationScope& scope,
                                              const util::Uuid& id) {
  // The organization is part of the match, so an id from elsewhere deletes nothing and is reported
  // through NoRowsError.
  return db::UpdateOne(executor, kDelete, {db::P(id), db::P(scope.organization_id())},
                       db::NoRowsError);
}

}  // namespace repository
