/*
 * Adds catalogue rows to a seeded tenant: a category by plain SQL and a unit through its
 * repository. SignInWithCategory joins these with the tenant, user and login helpers to give a
 * caller ready to send requests. A refused row is thrown as std::runtime_error.
 */
#include "tests/support/catalogue_fixture.h"

#include <stdexcept>

#include "internal/db/statement.h"
#include "internal/repository/unit_repository.h"
#include "internal/util/time_util.h"
#include "tests/support/test_env.h"

namespace testsupport {

util::Uuid SeedCategory(db::Database& database, const util::Uuid& organization_id) {
  // The id is made here, so it can be returned without reading the row back.
  const util::Uuid id = util::Uuid::NewV4();
  const util::Status inserted = db::ExecOnly(
      database, "INSERT INTO categories (id, organization_id, name) VALUES ($1, $2, $3)",
      {db::P(id), db::P(organization_id), db::P("Category " + UniqueSuffix())});
  if (!inserted.ok()) throw std::runtime_error("seed category: " + inserted.error().message);
  return id;
}

entities::Unit SeedUnit(const std::shared_ptr<db::Database>& database,
                        const util::Uuid& organization_id, const std::string& name,
                        const std::string& abbreviation) {
  entities::Unit unit;
  unit.id = util::Uuid::NewV4();
  unit.organization_id = organization_id;
  unit.name = name;
  unit.abbreviation = abbreviation;
  unit.is_active = true;
  // UnitRepositoryImpl is built without a clock, so the stamps are set here, both from one reading
  // so that they are equal.
  unit.created_at = unit.updated_at = util::Now();
  const util::Status created = repository::UnitRepositoryImpl().Create(
      *database, util::OrganizationScope(organization_id), unit);
  if (!created.ok()) throw std::runtime_error("seed unit: " + created.error().message);
  return unit;
}

CatalogueCaller SignInWithCategory(db::Database& database, const HttpClient& client,
                                   const std::string& role) {
  CatalogueCaller caller;
  // The tenant comes first: the user and the category are both written under its organization id.
  caller.tenant = SeedTenant(database);
  const SeededUser user = SeedUser(database, caller.tenant.organization_id, role);
  caller.token = Login(client, user.email, user.password);
  caller.category_id = SeedCategory(database, caller.tenant.organization_id);
  return caller;
}

std::vector<std::string> Names(const nlohmann::ordered_json& records) {
  std::vector<std::string> names;
  // Each record must have a "name" that is a string; the JSON library throws on converting another
  // type.
  for (const nlohmann::ordered_json& record : records) names.push_back(record["name"]);
  return names;
}

}  // namespace testsupport
