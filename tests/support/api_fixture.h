#pragma once

#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/util/uuid.h"
#include "tests/support/http_client.h"

namespace testsupport {

// An organization with one outlet, written straight into the test database.
struct SeededTenant {
  util::Uuid organization_id;
  util::Uuid outlet_id;
  std::string outlet_name;
};

struct SeededUser {
  util::Uuid id;
  util::Uuid organization_id;
  std::string email;
  std::string password;
  std::string role;
};

// Both throw std::runtime_error when the database refuses the rows.
SeededTenant SeedTenant(db::Database& database);
// A user with a unique e-mail and a bcrypt-hashed password; any role, "superadmin" included.
SeededUser SeedUser(db::Database& database, const util::Uuid& organization_id,
                    const std::string& role, bool is_active = true);

// Signs in through POST /api/v1/auth/login and returns the token; throws when
// the answer is not 200.
std::string Login(const HttpClient& client, const std::string& email, const std::string& password);

// The header list that carries a bearer token, plus any further headers.
std::vector<std::string> Bearer(const std::string& token, std::vector<std::string> more = {});

}  // namespace testsupport
