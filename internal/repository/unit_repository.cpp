/*
 * Reads and writes "units" rows on the executor it is given and keeps no state between calls, so
 * the caller decides what shares a transaction. Each statement binds the scope's organization, as
 * an inserted value or as a condition, so an id from another organization matches no row. The
 * reads select one shared column list and pass their rows through one mapping, so a new column
 * needs a place in both.
 */
#include "internal/repository/unit_repository.h"

#include <string>

#include "internal/db/statement.h"
#include "internal/util/paging.h"

namespace repository {
namespace {

constexpr std::string_view kColumns =
    "id, organization_id, outlet_id, name, abbreviation, is_active, created_at, updated_at";

// The placeholders follow the column order, and Create lists its parameters in that same order;
// change the two together.
constexpr std::string_view kInsert =
    "INSERT INTO units (id, organization_id, outlet_id, name, abbreviation, is_active, "
    "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)";
const std::string kSelectByID =
    "SELECT " + std::string(kColumns) + " FROM units WHERE id = $1 AND organization_id = $2";
// Built from kSelectByID, which must stay above it: strings in one source file are initialized
// from top to bottom.
const std::string kSelectByIDForUpdate = kSelectByID + " FOR UPDATE";
// The new values come first here and the id and organization last, as $6 and $7, so Update's
// parameter list ends with them.
constexpr std::string_view kUpdate =
    "UPDATE units SET outlet_id = $1, name = $2, abbreviation = $3, is_active = $4, "
    "updated_at = $5 WHERE id = $6 AND organization_id = $7";
constexpr std::string_view kDelete = "DELETE FROM units WHERE id = $1 AND organization_id = $2";

// The organization condition is added whatever the filter holds; an empty filter therefore lists
// the whole organization, not the whole table.
db::Conditions ListConditions(const util::OrganizationScope& scope, const UnitFilter& filter) {
  db::Conditions where;
  where.Equals("organization_id", db::P(scope.organization_id()));
  if (filter.outlet_id.has_value()) where.Equals("outlet_id", db::P(*filter.outlet_id));
  if (filter.search.has_value()) where.ContainsInAny({"name", "abbreviation"}, *filter.search);
  return where;
}

// Gives the row mappers a function of one argument: the default prefix of UnitFromRow is lost when
// that function is passed as a value.
entities::Unit FromRow(const db::Row& row) { return UnitFromRow(row); }

}  // namespace

entities::Unit UnitFromRow(const db::Row& row, std::string_view prefix) {
  // Builds the name to look up: with prefix "u_", "name" becomes "u_name"; with the empty default
  // it stays "name".
  const auto column = [prefix](std::string_view name) {
    return std::string(prefix) + std::string(name);
  };
  entities::Unit unit;
  unit.id = row.Uuid(column("id"));
  unit.organization_id = row.Uuid(column("organization_id"));
  unit.outlet_id = row.OptUuid(column("outlet_id"));
  unit.name = row.Text(column("name"));
  unit.abbreviation = row.OptText(column("abbreviation"));
  unit.is_active = row.Bool(column("is_active"));
  unit.created_at = row.Time(column("created_at"));
  unit.updated_at = row.Time(column("updated_at"));
  return unit;
}

// The organization comes from the scope, and unit.organization_id is ignored even when the two
// differ.
util::Status UnitRepositoryImpl::Create(db::Executor& executor,
                                        const util::OrganizationScope& scope,
                                        const entities::Unit& unit) {
  return db::ExecOnly(executor, kInsert,
                      {db::P(unit.id), db::P(scope.organization_id()), db::P(unit.outlet_id),
                       db::P(unit.name), db::P(unit.abbreviation), db::P(unit.is_active),
                       db::P(unit.created_at), db::P(unit.updated_at)});
}

util::Result<entities::Unit> UnitRepositoryImpl::GetByID(db::Executor& executor,
                                                         const util::OrganizationScope& scope,
                                                         const util::Uuid& id) {
  return db::QueryOne(executor, kSelectByID, {db::P(id), db::P(scope.organization_id())}, FromRow,
                      db::NoRowsError);
}

util::Result<entities::Unit> UnitRepositoryImpl::GetByIDForUpdate(
    db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) {
  return db::QueryOne(tx, kSelectByIDForUpdate, {db::P(id), db::P(scope.organization_id())},
                      FromRow, db::NoRowsError);
}

util::Result<Page<entities::Unit>> UnitRepositoryImpl::GetAll(db::Executor& executor,
                                                              const util::OrganizationScope& scope,
                                                              const UnitFilter& filter, int page,
                                                              int limit) {
  // The page number becomes a row offset here: page 3 with a limit of 20 skips 40 rows.
  util::Result<db::ListedRows> listed =
      db::ListRows(executor, "units", kColumns, ListConditions(scope, filter), limit,
                   util::PageQuery{page, limit}.Offset(), "created_at DESC");
  if (!listed.ok()) return listed.error();
  return Page<entities::Unit>{db::MapRows(listed->rows, FromRow), listed->total};
}

// No clock is involved: updated_at is stored as the entity holds it, so the caller sets it before
// saving.
util::Status UnitRepositoryImpl::Update(db::Executor& executor,
                                        const util::OrganizationScope& scope,
                                        const entities::Unit& unit) {
  return db::UpdateOne(
      executor, kUpdate,
      {db::P(unit.outlet_id), db::P(unit.name), db::P(unit.abbreviation), db::P(unit.is_active),
       db::P(unit.updated_at), db::P(unit.id), db::P(scope.organization_id())},
      db::NoRowsError);
}

util::Status UnitRepositoryImpl::Delete(db::Executor& executor,
                                        const util::OrganizationScope& scope,
                                        const util::Uuid& id) {
  // The delete goes through UpdateOne so that an id matching no row in the scope is reported as
  // NoRowsError, not as success.
  return db::UpdateOne(executor, kDelete, {db::P(id), db::P(scope.organization_id())},
                       db::NoRowsError);
}

}  // namespace repository
