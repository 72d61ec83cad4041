#include "tests/support/catalogue_fixture.h"

#include <stdexcept>

#include "internal/db/statement.h"
#include "tests/support/test_env.h"

namespace testsupport {

util::Uuid SeedCategory(db::Database& database, const util::Uuid& organization_id) {
  const util::Uuid id = util::Uuid::NewV4();
  const util::Status inserted = db::ExecOnly(
      database, "INSERT INTO categories (id, organization_id, name) VALUES ($1, $2, $3)",
      {db::P(id), db::P(organization_id), db::P("Category " + UniqueSuffix())});
  if (!inserted.ok()) throw std::runtime_error("seed category: " + inserted.error().message);
  return id;
}

}  // namespace testsupport
