#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/unit.h"
#include "internal/util/uuid.h"
#include "tests/support/api_fixture.h"
#include "tests/support/http_client.h"

namespace testsupport {

// A category of the organization with a unique name, written straight into
// the test database; throws std::runtime_error when the database refuses it.
util::Uuid SeedCategory(db::Database& database, const util::Uuid& organization_id);

// An active unit of the organization, written straight into the test
// database; throws std::runtime_error when the database refuses it.
entities::Unit SeedUnit(const std::shared_ptr<db::Database>& database,
                        const util::Uuid& organization_id, const std::string& name,
                        const std::string& abbreviation);

// A signed-in user of a freshly seeded organization with one category.
struct CatalogueCaller {
  SeededTenant tenant;
  std::string token;
  util::Uuid category_id;
};
CatalogueCaller SignInWithCategory(db::Database& database, const HttpClient& client,
                                   const std::string& role);

// The "name" of each record of a list answer, in the answer's order.
std::vector<std::string> Names(const nlohmann::ordered_json& records);

}  // namespace testsupport
