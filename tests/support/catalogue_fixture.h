#pragma once

#include <string>

#include "internal/db/database.h"
#include "internal/util/uuid.h"

namespace testsupport {

// A category of the organization with a unique name, written straight into
// the test database; throws std::runtime_error when the database refuses it.
util::Uuid SeedCategory(db::Database& database, const util::Uuid& organization_id);

}  // namespace testsupport
