/*
 * Seeds tenants and users through the repositories and signs them in over HTTP. SeedTenant comes
 * first, because SeedUser needs an organization id; the e-mail and plain password that SeedUser
 * returns are what Login posts, and Bearer turns the resulting token into a header list. Refused
 * writes and failed logins are thrown as exceptions, which also works in helpers that return
 * values, where ASSERT cannot be used.
 */
#include "tests/support/api_fixture.h"

#include <stdexcept>

#include "config/crypto.h"
#include "internal/entities/organization.h"
#include "internal/entities/outlet.h"
#include "internal/entities/user.h"
#include "internal/repository/organization_repository.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/user_repository.h"
#include "internal/util/clock.h"
#include "tests/support/test_env.h"

namespace testsupport {
namespace {

// Seeded rows are stamped by this clock, so moving a test's own FixedClock does not affect them.
const std::shared_ptr<const util::Clock> kClock = std::make_shared<util::SystemClock>();

void Check(const util::Status& status, const char* what) {
  if (!status.ok()) throw std::runtime_error(std::string(what) + ": " + status.error().message);
}

}  // namespace

SeededTenant SeedTenant(db::Database& database) {
  const std::string suffix = UniqueSuffix();
  entities::Organization organization;
  organization.name = "Org " + suffix;
  organization.plan_type = entities::kPlanBasic;
  Check(repository::OrganizationRepositoryImpl(kClock).Create(database, organization),
        "seed organization");
  entities::Outlet outlet;
  outlet.name = "Outlet " + suffix;
  outlet.currency = "USD";
  // The outlet has to follow the organization, whose id is known only once its Create has filled
  // it in.
  Check(repository::OutletRepositoryImpl(kClock).Create(
            database, util::OrganizationScope(organization.id), outlet),
        "seed outlet");
  return {organization.id, outlet.id, outlet.name};
}

SeededUser SeedUser(db::Database& database, const util::Uuid& organization_id,
                    const std::string& role, bool is_active) {
  // One hash for every seeded user keeps the fixtures fast.
  static const std::string kPassword = "seeded-password";
  static const std::string kHash = *config::HashPassword(kPassword);
  repository::UserRepositoryImpl users(kClock);
  entities::User user;
  user.organization_id = organization_id;
  user.name = role + " " + UniqueSuffix();
  user.email = role + "-" + UniqueSuffix() + "@example.com";
  user.password_hash = kHash;
  user.role = role;
  Check(users.Create(database, util::OrganizationScope(organization_id), user), "seed user");
  // A second write is needed because Create stores the column default, true, when is_active is
  // false.
  if (!is_active) {
    Check(users.UpdateActiveStatus(database, util::OrganizationScope(organization_id), user.id,
                                   false),
          "deactivate seeded user");
  }
  return {user.id, organization_id, user.email, kPassword, role};
}

std::string Login(const HttpClient& client, const std::string& email, const std::string& password) {
  const nlohmann::ordered_json body = {{"email", email}, {"password", password}};
  const HttpAnswer answer = client.Send("POST", "/api/v1/auth/login", body.dump());
  if (answer.status != 200) {
    throw std::runtime_error("login of " + email + " answered " + std::to_string(answer.status) +
                             ": " + answer.body);
  }
  return answer.Json()["data"]["token"].get<std::string>();
}

// The list is taken by value, so the caller's headers stay untouched; the Authorization header
// goes in front of them.
std::vector<std::string> Bearer(const std::string& token, std::vector<std::string> more) {
  more.insert(more.begin(), "Authorization: Bearer " + token);
  return more;
}

}  // namespace testsupport
