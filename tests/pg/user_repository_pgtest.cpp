/*
 * Checks the user repository against a real PostgreSQL database: what an insert stores, what an
 * update leaves alone, and how the organization scope limits reads and writes. SetUp seeds one
 * tenant and builds the repository on a clock the tests can move. A test shapes a row in memory
 * with NewUser, writes it through Inserted and reads it back through Stored, so assertions compare
 * what the database holds. Unique suffixes and freshly seeded organizations keep the rows of one
 * test out of another's counts.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "internal/db/database.h"
#include "internal/db/statement.h"
#include "internal/entities/user.h"
#include "internal/repository/user_repository.h"
#include "internal/util/clock.h"
#include "tests/support/api_fixture.h"
#include "tests/support/foreign_id_cases.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/stand_ins.h"
#include "tests/support/test_env.h"

namespace {

using testsupport::UniqueSuffix;

class UserRepositoryTest : public testsupport::PgTest {
 protected:
  // The base set-up has to run first because it provides db_. When it leaves db_ null, returning
  // here avoids dereferencing it in SeedTenant; repo_ then stays null as well.
  void SetUp() override {
    testsupport::PgTest::SetUp();
    if (db_ == nullptr) return;
    repo_ = std::make_unique<repository::UserRepositoryImpl>(clock_);
    tenant_ = testsupport::SeedTenant(*db_);
  }

  // Builds the row in memory only; the id and the time stamps stay unset until Create fills them.
  // Two calls give different names and e-mails, so several users can be inserted in one test.
  entities::User NewUser(const std::string& role = entities::kRoleCashier) const {
    entities::User user;
    user.organization_id = tenant_.organization_id;
    user.name = "User " + UniqueSuffix();
    user.email = "user-" + UniqueSuffix() + "@example.com";
    // A placeholder that is only stored and compared; the tests here never check a password
    // against it.
    user.password_hash = "$2a$10$notarealhashbutlongenoughforthecolumn";
    user.role = role;
    return user;
  }

  // Takes the user by value because Create writes the id, the time stamps and the column defaults
  // back into its argument; callers must go on with the returned copy. The scope comes from the
  // row itself, so this also serves users of a second tenant. A failure is reported with EXPECT,
  // since ASSERT cannot be used in a function that returns a value.
  entities::User Inserted(entities::User user) const {
    const util::Status created =
        repo_->Create(*db_, util::OrganizationScope(user.organization_id), user);
    EXPECT_TRUE(created.ok()) << created.error().message;
    return user;
  }

  // Looks the row up by the id and organization held in user, so it needs a row that Create has
  // already filled. The Result must be checked with ok() before it is dereferenced.
  util::Result<entities::User> Stored(const entities::User& user) const {
    return repo_->GetByID(*db_, util::OrganizationScope(user.organization_id), user.id);
  }

  // Shared with the repository, so a Set from a test changes the time stamps of every later write
  // through repo_. It stands still between calls to Set.
  std::shared_ptr<testsupport::FixedClock> clock_ =
      std::make_shared<testsupport::FixedClock>(util::Now());
  std::unique_ptr<repository::UserRepositoryImpl> repo_;
  testsupport::SeededTenant tenant_;

  // Built anew at each call, because tenant_ gets its ids only in SetUp.
  util::OrganizationScope Scope() const { return util::OrganizationScope(tenant_.organization_id); }
};

TEST_F(UserRepositoryTest, SecondRowWithTheSameEmailIsAUniqueViolation) {
  const entities::User first = Inserted(NewUser());
  entities::User second = NewUser();
  second.email = first.email;
  const util::Status created = repo_->Create(*db_, Scope(), second);
  ASSERT_FALSE(created.ok());
  EXPECT_TRUE(created.error().IsUniqueViolation()) << created.error().message;

  // Counts with plain SQL, past the repository and across all organizations: 1 shows that the
  // refused insert left no second row.
  const util::Result<std::int64_t> same = db::QueryCount(
      *db_, "SELECT COUNT(*) AS count FROM users WHERE email = $1", {db::P(first.email)});
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(*same, 1);
}

TEST_F(UserRepositoryTest, InsertTakesTheColumnDefaultsAndReadsBackAsStored) {
  entities::User user = NewUser();
  user.permissions = entities::Permissions::object();
  user.is_active = false;  // the zero value: the column default applies
  user = Inserted(user);
  EXPECT_FALSE(user.id.IsNil());
  EXPECT_EQ(user.permissions, entities::Permissions::object());
  // Create has written the stored value back: is_active went in as false and came out as true. An
  // inactive user therefore takes two steps, Create and then UpdateActiveStatus.
  EXPECT_TRUE(user.is_active);

  const util::Result<entities::User> stored = Stored(user);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  EXPECT_EQ(stored->permissions, entities::Permissions::object());
  EXPECT_TRUE(stored->is_active);
  EXPECT_FALSE(stored->outlet_id.has_value());
  EXPECT_EQ(stored->password_hash, user.password_hash);
  // Equality needs a stamp no finer than the column can keep; otherwise the value read back would
  // differ from the one in memory.
  EXPECT_EQ(stored->created_at, user.created_at);

  entities::User with_permissions = NewUser();
  with_permissions.outlet_id = tenant_.outlet_id;
  // A nested object next to a plain flag shows that the JSON comes back with its structure and
  // value types intact.
  with_permissions.permissions = {{"refunds", true}, {"limits", {{"discount", 10}}}};
  with_permissions = Inserted(with_permissions);
  const util::Result<entities::User> reread = Stored(with_permissions);
  ASSERT_TRUE(reread.ok());
  EXPECT_EQ(reread->permissions, with_permissions.permissions);
  EXPECT_EQ(reread->outlet_id, tenant_.outlet_id);
}

TEST_F(UserRepositoryTest, SavingARowReadBeforeAPasswordChangeKeepsTheNewHash) {
  entities::User stale = Inserted(NewUser());
  // UpdatePassword is given only the id, so stale still holds the old hash afterwards, like a row
  // another request had read earlier.
  ASSERT_TRUE(
      repo_->UpdatePassword(*db_, Scope(), stale.id, "$2b$10$thenewhashwrittenmeanwhile").ok());
  stale.name = "Renamed";
  // If Update wrote the password column too, the old hash in stale would replace the new one here.
  ASSERT_TRUE(repo_->Update(*db_, Scope(), stale).ok());
  const auto stored = Stored(stale);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->name, "Renamed");
  EXPECT_EQ(stored->password_hash, "$2b$10$thenewhashwrittenmeanwhile");
}

TEST_F(UserRepositoryTest, GetByEmailComparesLetterCase) {
  entities::User user = NewUser();
  // The address needs capital letters; without them the lowered copy below would be the same
  // string and the second lookup would succeed.
  user.email = "Mixed.Case-" + UniqueSuffix() + "@Example.com";
  user = Inserted(user);

  // This lookup takes no organization scope, so the e-mail alone has to identify the user.
  const util::Result<entities::User> exact = repo_->GetByEmail(*db_, user.email);
  ASSERT_TRUE(exact.ok()) << exact.error().message;
  EXPECT_EQ(exact->id, user.id);

  std::string lower = user.email;
  // std::tolower is undefined for negative values other than EOF, which a signed char can hold,
  // hence the cast to unsigned char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const util::Result<entities::User> other_case = repo_->GetByEmail(*db_, lower);
  ASSERT_FALSE(other_case.ok());
  EXPECT_TRUE(other_case.error().IsNotFound());
  EXPECT_EQ(other_case.error().message, "record not found");
}

TEST_F(UserRepositoryTest, ListNarrowsByEveryFilterAndCountsTheWholeMatch) {
  // The three users of this tenant differ so that the filters pick different sets: an active admin
  // without an outlet, an active cashier at the outlet and an inactive cashier without one.
  const entities::User admin = Inserted(NewUser(entities::kRoleAdmin));
  entities::User cashier_at_outlet = NewUser(entities::kRoleCashier);
  cashier_at_outlet.outlet_id = tenant_.outlet_id;
  cashier_at_outlet = Inserted(cashier_at_outlet);
  const entities::User idle_cashier = Inserted(NewUser(entities::kRoleCashier));
  // Done after the insert because Create would turn a false is_active into the column default,
  // true.
  ASSERT_TRUE(repo_->UpdateActiveStatus(*db_, Scope(), idle_cashier.id, false).ok());
  const testsupport::SeededTenant other = testsupport::SeedTenant(*db_);
  // Also a cashier, so a role filter that forgot the organization would return this row too.
  entities::User elsewhere = NewUser(entities::kRoleCashier);
  elsewhere.organization_id = other.organization_id;
  elsewhere = Inserted(elsewhere);

  const util::OrganizationScope mine = Scope();
  struct Case {
    // Spelled out: GCC 12 takes the optionals of an aggregate-built filter for uninitialized.
    Case(std::string n, util::OrganizationScope s, repository::UserFilter f, std::set<util::Uuid> w)
        : name(std::move(n)), scope(s), filter(std::move(f)), want(std::move(w)) {}
    std::string name;
    util::OrganizationScope scope;
    repository::UserFilter filter;
    std::set<util::Uuid> want;
  };
  // A filter field left out sets no condition, whereas is_active = false is a set value and
  // selects only the idle cashier. With every filter, the role leaves two cashiers, the outlet
  // leaves one, and that one is active. Designated initializers must keep the order in which
  // UserFilter declares its fields.
  const Case cases[] = {
      {"organization", mine, {}, {admin.id, cashier_at_outlet.id, idle_cashier.id}},
      {"role", mine, {.role = entities::kRoleCashier}, {cashier_at_outlet.id, idle_cashier.id}},
      {"active", mine, {.is_active = false}, {idle_cashier.id}},
      {"outlet", mine, {.outlet_id = tenant_.outlet_id}, {cashier_at_outlet.id}},
      {"every filter",
       mine,
       {.role = entities::kRoleCashier, .outlet_id = tenant_.outlet_id, .is_active = true},
       {cashier_at_outlet.id}},
      {"other organization", util::OrganizationScope(other.organization_id), {}, {elsewhere.id}},
  };
  for (const Case& c : cases) {
    // The limit of 10 exceeds the largest expected set, 3 users, so one page holds the whole
    // match.
    const util::Result<repository::Page<entities::User>> page =
        repo_->List(*db_, c.scope, c.filter, 10, 0);
    ASSERT_TRUE(page.ok()) << c.name << ": " << page.error().message;
    // Collecting the ids in a set leaves the order of the rows out of the comparison.
    std::set<util::Uuid> got;
    for (const entities::User& user : page->rows) got.insert(user.id);
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(page->total, static_cast<std::int64_t>(c.want.size())) << c.name;
  }

  // Three users match and a page holds two: offset 0 gives 2 rows, offset 2 gives 1 and offset 4
  // gives none. The total ignores limit and offset, so it is still 3 on the empty page.
  const util::Result<repository::Page<entities::User>> first = repo_->List(*db_, mine, {}, 2, 0);
  const util::Result<repository::Page<entities::User>> second = repo_->List(*db_, mine, {}, 2, 2);
  const util::Result<repository::Page<entities::User>> beyond = repo_->List(*db_, mine, {}, 2, 4);
  ASSERT_TRUE(first.ok() && second.ok() && beyond.ok());
  EXPECT_EQ(first->rows.size(), 2u);
  EXPECT_EQ(second->rows.size(), 1u);
  EXPECT_TRUE(beyond->rows.empty());
  EXPECT_EQ(beyond->total, 3);
}

TEST_F(UserRepositoryTest, TimeStampsComeFromTheClock) {
  // The half second shows that fractions of a second survive the round trip.
  const util::Timestamp created = *util::ParseTimestamp("2024-01-31T23:59:59.5Z");
  // The clock must be set before the insert, because Create stamps the row with the clock's time
  // at that moment.
  clock_->Set(created);
  entities::User user = Inserted(NewUser());
  EXPECT_EQ(user.created_at, created);
  EXPECT_EQ(user.updated_at, created);

  // One day on crosses the end of the month, to 2024-02-01T23:59:59.5Z. Only updated_at may take
  // this value; created_at keeps the first one.
  const util::Timestamp changed = created + std::chrono::hours(24);
  clock_->Set(changed);
  ASSERT_TRUE(repo_->UpdateActiveStatus(*db_, Scope(), user.id, false).ok());
  const util::Result<entities::User> stored = Stored(user);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  EXPECT_EQ(stored->created_at, created);
  EXPECT_EQ(stored->updated_at, changed);
}

// The token guard's read returns every column it uses, for a user of a tenant
// and for the superadmin, whose organization is the all-zero id. That id is
// only the superadmin's: it finds no tenant's user, nor does a tenant's find
// the superadmin.
TEST_F(UserRepositoryTest, TokenHolderIsFoundByIDInItsOwnOrganizationOnly) {
  entities::User at_outlet = NewUser(entities::kRoleCashier);
  at_outlet.outlet_id = tenant_.outlet_id;
  at_outlet = Inserted(at_outlet);
  entities::User deactivated = Inserted(NewUser(entities::kRoleManager));
  ASSERT_TRUE(repo_->UpdateActiveStatus(*db_, Scope(), deactivated.id, false).ok());
  // UpdateActiveStatus changes the row and not this object, so the copy is brought in line by hand
  // for the comparison in the loop.
  deactivated.is_active = false;
  entities::User root = NewUser(entities::kRoleSuperAdmin);
  // Inserted would write the user under the tenant's scope. This call clears the organization id
  // that NewUser had set, and the loop below then builds its scope from the nil id.
  ASSERT_TRUE(repo_->CreateWithoutOrganization(*db_, root).ok());
  EXPECT_TRUE(root.organization_id.IsNil());

  for (const entities::User& user : {at_outlet, deactivated, root}) {
    // The three roles differ, so the role is enough to tell which user a failure belongs to.
    SCOPED_TRACE(user.role);
    const util::Result<entities::TokenHolder> holder =
        repo_->GetTokenHolder(*db_, util::OrganizationScope(user.organization_id), user.id);
    ASSERT_TRUE(holder.ok()) << holder.error().message;
    EXPECT_EQ(holder->id, user.id);
    EXPECT_EQ(holder->organization_id, user.organization_id);
    EXPECT_EQ(holder->outlet_id, user.outlet_id);
    EXPECT_EQ(holder->email, user.email);
    EXPECT_EQ(holder->role, user.role);
    EXPECT_EQ(holder->is_active, user.is_active);
  }

  struct Miss {
    const char* name;
    util::Uuid organization_id;
    util::Uuid id;
  };
  // Both ids exist, each paired with the wrong organization, so a miss can only come from the
  // organization condition.
  const Miss misses[] = {
      {"a tenant's user in the all-zero organization", util::Uuid(), at_outlet.id},
      {"the superadmin in a tenant's organization", tenant_.organization_id, root.id},
  };
  for (const Miss& miss : misses) {
    SCOPED_TRACE(miss.name);
    const util::Result<entities::TokenHolder> holder =
        repo_->GetTokenHolder(*db_, util::OrganizationScope(miss.organization_id), miss.id);
    ASSERT_FALSE(holder.ok());
    EXPECT_TRUE(holder.error().IsNotFound()) << holder.error().message;
    EXPECT_EQ(holder.error().message, "record not found");
  }
}

// Another organization's user id reads as unknown, and no write through it
// reaches the row.
TEST_F(UserRepositoryTest, AnotherOrganizationsUserIsNotFoundNorChanged) {
  const entities::User user = Inserted(NewUser());
  const util::OrganizationScope stranger(testsupport::SeedTenant(*db_).organization_id);
  // The copy still names its true organization, so the scope is the only foreign thing about the
  // save.
  entities::User save_as_stranger = user;
  save_as_stranger.name = "Taken over";
  // Moves the fixed clock on so that a write that got through would show in updated_at; with the
  // clock unmoved it would stamp the same time as before.
  clock_->Set(user.updated_at + std::chrono::hours(1));

  testsupport::ExpectAnsweredAsUnknown(
      {
          {"GetByID",
           [&] { return testsupport::StatusOf(repo_->GetByID(*db_, stranger, user.id)); }},
          {"GetTokenHolder",
           [&] { return testsupport::StatusOf(repo_->GetTokenHolder(*db_, stranger, user.id)); }},
          {"Update", [&] { return repo_->Update(*db_, stranger, save_as_stranger); }},
          {"UpdatePassword",
           [&] { return repo_->UpdatePassword(*db_, stranger, user.id, "$2b$10$strangershash"); },
           false},
          {"UpdateActiveStatus",
           [&] { return repo_->UpdateActiveStatus(*db_, stranger, user.id, false); }, false},
          {"Delete", [&] { return repo_->Delete(*db_, stranger, user.id); }, false},
      },
      "record not found", [&] {
        // Reads through the owner's scope. Finding the row rules out the delete, and the fields
        // compared are those the other writes would have changed, the time stamp included.
        const util::Result<entities::User> stored = Stored(user);
        ASSERT_TRUE(stored.ok()) << stored.error().message;
        EXPECT_EQ(stored->name, user.name);
        EXPECT_EQ(stored->password_hash, user.password_hash);
        EXPECT_TRUE(stored->is_active);
        EXPECT_EQ(stored->updated_at, user.updated_at);
      });
  // The token endpoints' reload is the one read by id that looks past the organization.
  const util::Result<entities::User> token_user = repo_->GetByIDInAnyOrganization(*db_, user.id);
  ASSERT_TRUE(token_user.ok()) << token_user.error().message;
  EXPECT_EQ(token_user->organization_id, user.organization_id);
}

// The scope, never the row's field, names the organization a row is written
// in: an insert lands in the scope's organization, and a save whose row names
// another organization still saves in the scope's and moves nothing.
TEST_F(UserRepositoryTest, WritesTakeTheOrganizationFromTheScope) {
  const util::OrganizationScope other(testsupport::SeedTenant(*db_).organization_id);
  entities::User user = NewUser();
  // The row names the other organization while the scope passed to Create names this tenant, so
  // the two disagree on purpose.
  user.organization_id = other.organization_id();
  ASSERT_TRUE(repo_->Create(*db_, Scope(), user).ok());
  // Create has overwritten the field with the scope's organization, so the object matches its row
  // again.
  EXPECT_EQ(user.organization_id, tenant_.organization_id);
  ASSERT_TRUE(repo_->GetByID(*db_, Scope(), user.id).ok());
  const util::Result<entities::User> foreign = repo_->GetByID(*db_, other, user.id);
  ASSERT_FALSE(foreign.ok());
  EXPECT_TRUE(foreign.error().IsNotFound()) << foreign.error().message;

  entities::User moved = user;
  // The same disagreement for Update: the name must change while the organization stays as it was.
  moved.organization_id = other.organization_id();
  moved.name = "Saved in its own organization";
  ASSERT_TRUE(repo_->Update(*db_, Scope(), moved).ok());
  const util::Result<entities::User> stored = repo_->GetByID(*db_, Scope(), user.id);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  EXPECT_EQ(stored->name, "Saved in its own organization");
  EXPECT_EQ(stored->organization_id, tenant_.organization_id);
}

}  // namespace
