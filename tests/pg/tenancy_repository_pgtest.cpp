/*
 * Runs the organization and outlet repositories against a PostgreSQL database and checks what they
 * store, return and refuse. A typical test builds a record, inserts it with its fixture's Created
 * helper, which hands back the copy carrying the generated id and time stamps, then reads the row
 * again and compares it field by field. Outlet calls also take an organization scope, and the
 * later outlet tests check that this scope, not the record, decides which rows can be reached.
 * Tests find their own rows through fresh suffixes and random ids, so other rows in the tables do
 * not disturb the expected counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "internal/db/database.h"
#include "internal/db/statement.h"
#include "internal/entities/organization.h"
#include "internal/entities/outlet.h"
#include "internal/repository/organization_repository.h"
#include "internal/repository/outlet_repository.h"
#include "internal/util/clock.h"
#include "internal/util/uuid.h"
#include "tests/support/foreign_id_cases.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/test_env.h"

namespace {

using testsupport::UniqueSuffix;

// Leaves the id and the time stamps at their defaults, because Create fills them in. Name and
// email share one fresh suffix, so two calls give two distinguishable rows; the phone number is
// the same for all of them.
entities::Organization NewOrganization(const std::string& plan_type = entities::kPlanBasic) {
  const std::string suffix = UniqueSuffix();
  entities::Organization organization;
  organization.name = "Org " + suffix;
  organization.email = "org-" + suffix + "@example.com";
  organization.phone_number = "+15550001111";
  organization.plan_type = plan_type;
  return organization;
}

// Sets only the owner and a name. Address, time zone, currency, tax rate and active flag stay at
// their defaults, so a test that uses the result unchanged also goes through the defaults applied
// by Create.
entities::Outlet NewOutlet(const util::Uuid& organization_id) {
  entities::Outlet outlet;
  outlet.organization_id = organization_id;
  outlet.name = "Outlet " + UniqueSuffix();
  return outlet;
}

// Reduces records to their ids, so that results can be compared without depending on the order in
// which the database returns rows. Works for any record type with an id member.
template <typename Record>
std::set<util::Uuid> Ids(const std::vector<Record>& records) {
  std::set<util::Uuid> ids;
  for (const Record& r : records) ids.insert(r.id);
  return ids;
}

// Compares the columns of the organization row and leaves out its outlets, so a test that cares
// about those has to check them itself.
void ExpectSameOrganization(const entities::Organization& got, const entities::Organization& want) {
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.email, want.email);
  EXPECT_EQ(got.phone_number, want.phone_number);
  EXPECT_EQ(got.plan_type, want.plan_type);
  EXPECT_EQ(got.created_at, want.created_at);
  EXPECT_EQ(got.updated_at, want.updated_at);
}

// Compares every column the outlet tests set, time stamps included. The expected record must
// therefore be the one Create or Update has written its values back to, not the one built before
// the call.
void ExpectSameOutlet(const entities::Outlet& got, const entities::Outlet& want) {
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.organization_id, want.organization_id);
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.address, want.address);
  EXPECT_EQ(got.timezone, want.timezone);
  EXPECT_EQ(got.currency, want.currency);
  EXPECT_EQ(got.tax_rate, want.tax_rate);
  EXPECT_EQ(got.is_active, want.is_active);
  EXPECT_EQ(got.created_at, want.created_at);
  EXPECT_EQ(got.updated_at, want.updated_at);
}

// Checks the message as well as the error kind, so a not-found error with another text fails too.
// Callers first assert that the result failed, since only then is there an error to read.
void ExpectNotFound(const util::Error& error) {
  EXPECT_EQ(error.message, "record not found");
  EXPECT_TRUE(error.IsNotFound());
}

// One system clock shared by every repository built here. Since it is the real clock, the tests
// can only bound time stamps or compare them with each other, not expect fixed values.
const std::shared_ptr<const util::Clock> kClock = std::make_shared<util::SystemClock>();

class OrganizationRepositoryTest : public testsupport::PgTest {
 protected:
  // The base SetUp has to run first, because db_ is tested right after it. If db_ is still null,
  // repo_ stays empty as well.
  void SetUp() override {
    testsupport::PgTest::SetUp();
    if (db_ != nullptr) repo_ = std::make_unique<repository::OrganizationRepositoryImpl>(kClock);
  }

  // Takes the record by value and returns the copy that Create has filled in, so callers must go
  // on with the return value: their own argument still lacks the id and the time stamps. It uses
  // EXPECT because the ASSERT macros return without a value and cannot be used in a function that
  // returns a record.
  entities::Organization Created(entities::Organization organization) {
    util::Status created = repo_->Create(*db_, organization);
    EXPECT_TRUE(created.ok()) << created.error().message;
    return organization;
  }

  std::unique_ptr<repository::OrganizationRepositoryImpl> repo_;
};

class OutletRepositoryTest : public testsupport::PgTest {
 protected:
  // Same order as in the organization fixture: the base sets up the connection, and only then is
  // the repository built.
  void SetUp() override {
    testsupport::PgTest::SetUp();
    if (db_ != nullptr) repo_ = std::make_unique<repository::OutletRepositoryImpl>(kClock);
  }

  // Takes the scope from the record itself, so Created and Stored act as the outlet's owner. Tests
  // about foreign access build their own scope instead.
  static util::OrganizationScope ScopeOf(const entities::Outlet& outlet) {
    return util::OrganizationScope(outlet.organization_id);
  }

  // Returns the filled-in copy, like its organization counterpart. No organization row is needed
  // first: most outlet tests pass a random organization id, so they rely on the table accepting an
  // outlet whose organization does not exist.
  entities::Outlet Created(entities::Outlet outlet) {
    util::Status created = repo_->Create(*db_, ScopeOf(outlet), outlet);
    EXPECT_TRUE(created.ok()) << created.error().message;
    return outlet;
  }

  // Hands back the result unopened, so a test can use it both for rows that must exist and for
  // rows that must be gone.
  util::Result<entities::Outlet> Stored(const entities::Outlet& outlet) {
    return repo_->GetByID(*db_, ScopeOf(outlet), outlet.id);
  }

  std::unique_ptr<repository::OutletRepositoryImpl> repo_;
};

// ---- organizations -----------------------------------------------------------

TEST_F(OrganizationRepositoryTest, CreateSetsIdAndTimeStamps) {
  // Fixed before the loop, so the second pass can tell that Create kept the caller's id and did
  // not generate one.
  const util::Uuid preset = util::Uuid::NewV4();
  for (const bool preset_id : {false, true}) {
    SCOPED_TRACE(preset_id ? "id set" : "nil id");
    entities::Organization organization = NewOrganization();
    if (preset_id) organization.id = preset;
    // Taken before the insert, so it is a lower bound for created_at.
    const util::Timestamp before = util::Now();
    ASSERT_TRUE(repo_->Create(*db_, organization).ok());

    if (preset_id) {
      EXPECT_EQ(organization.id, preset);
    } else {
      // In the text form of a UUID, index 14 holds the version digit and index 19 the variant
      // digit. A random id has version 4 and one of 8, 9, a or b as its variant; for example, in
      // xxxxxxxx-xxxx-4xxx-axxx-xxxxxxxxxxxx the two are 4 and a.
      const std::string text = organization.id.ToString();
      EXPECT_FALSE(organization.id.IsNil());
      EXPECT_EQ(text[14], '4') << text;
      EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    }
    EXPECT_GE(organization.created_at, before);
    EXPECT_EQ(organization.updated_at, organization.created_at);

    auto stored = repo_->GetByID(*db_, organization.id);
    ASSERT_TRUE(stored.ok()) << stored.error().message;
    ExpectSameOrganization(*stored, organization);  // time stamps to the microsecond
    EXPECT_TRUE(stored->outlets.empty());
  }
}

TEST_F(OrganizationRepositoryTest, CreateWithTakenIdFails) {
  const entities::Organization first = Created(NewOrganization());
  // Name and email come from a new suffix, so the copied id is the only value that repeats the
  // first row.
  entities::Organization again = NewOrganization();
  again.id = first.id;
  util::Status duplicate = repo_->Create(*db_, again);
  ASSERT_FALSE(duplicate.ok());
  EXPECT_TRUE(duplicate.error().IsUniqueViolation()) << duplicate.error().message;
}

TEST_F(OrganizationRepositoryTest, SingleRowReadsOfUnknownValuesAreNotFound) {
  auto by_id = repo_->GetByID(*db_, util::Uuid::NewV4());
  ASSERT_FALSE(by_id.ok());
  ExpectNotFound(by_id.error());

  // The address is well formed but contains a fresh suffix, so no stored row should carry it.
  auto by_email = repo_->GetByEmail(*db_, "nobody-" + UniqueSuffix() + "@example.com");
  ASSERT_FALSE(by_email.ok());
  ExpectNotFound(by_email.error());

  auto with_outlets = repo_->GetWithOutlets(*db_, util::Uuid::NewV4());
  ASSERT_FALSE(with_outlets.ok());
  ExpectNotFound(with_outlets.error());
}

TEST_F(OrganizationRepositoryTest, GetByEmailFindsTheRow) {
  const entities::Organization organization = Created(NewOrganization(entities::kPlanPremium));
  auto found = repo_->GetByEmail(*db_, *organization.email);
  ASSERT_TRUE(found.ok()) << found.error().message;
  ExpectSameOrganization(*found, organization);
}

TEST_F(OrganizationRepositoryTest, GetByPlanTypeReturnsOnlyThatPlan) {
  const entities::Organization premium_a = Created(NewOrganization(entities::kPlanPremium));
  const entities::Organization premium_b = Created(NewOrganization(entities::kPlanPremium));
  const entities::Organization enterprise = Created(NewOrganization(entities::kPlanEnterprise));
  // The query covers the whole table and may return premium rows from elsewhere. Every returned
  // row must have the right plan, but only the three created here are compared by id, and the
  // enterprise one among them must not turn up.
  const std::set<util::Uuid> mine = {premium_a.id, premium_b.id, enterprise.id};

  auto premium = repo_->GetByPlanType(*db_, entities::kPlanPremium);
  ASSERT_TRUE(premium.ok()) << premium.error().message;
  std::set<util::Uuid> found_mine;
  for (const entities::Organization& organization : *premium) {
    EXPECT_EQ(organization.plan_type, entities::kPlanPremium);
    if (mine.count(organization.id) != 0) found_mine.insert(organization.id);
  }
  EXPECT_EQ(found_mine, (std::set<util::Uuid>{premium_a.id, premium_b.id}));

  // A plan nobody has is an empty list and not an error, unlike the single-row reads, which answer
  // not found.
  auto none = repo_->GetByPlanType(*db_, "no-such-plan-" + UniqueSuffix());
  ASSERT_TRUE(none.ok()) << none.error().message;
  EXPECT_TRUE(none->empty());
}

TEST_F(OrganizationRepositoryTest, UpdatePlanTypeChangesOnlyThePlan) {
  const entities::Organization organization = Created(NewOrganization(entities::kPlanBasic));
  ASSERT_TRUE(repo_->UpdatePlanType(*db_, organization.id, entities::kPlanEnterprise).ok());

  auto stored = repo_->GetByID(*db_, organization.id);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  EXPECT_EQ(stored->plan_type, entities::kPlanEnterprise);
  EXPECT_EQ(stored->name, organization.name);
  EXPECT_EQ(stored->email, organization.email);
  EXPECT_EQ(stored->phone_number, organization.phone_number);
  EXPECT_EQ(stored->created_at, organization.created_at);
  // Strictly greater: changing the plan must also move updated_at forward, while created_at above
  // stays equal.
  EXPECT_GT(stored->updated_at, organization.updated_at);
}

TEST_F(OrganizationRepositoryTest, UpdateSavesTheWholeRow) {
  entities::Organization organization = Created(NewOrganization(entities::kPlanBasic));
  // Copied before the update because Update writes to the record it is given; the checks below
  // need the values from the time of the insert.
  const util::Timestamp created_at = organization.created_at;
  const util::Timestamp first_updated_at = organization.updated_at;
  organization.name = "Renamed " + UniqueSuffix();
  // Clearing a value that was set shows that an update writes NULL and does not skip absent
  // fields.
  organization.email = std::nullopt;
  organization.phone_number = "+15559998888";
  organization.plan_type = entities::kPlanPremium;
  ASSERT_TRUE(repo_->Update(*db_, organization).ok());
  EXPECT_GT(organization.updated_at, first_updated_at);

  auto stored = repo_->GetByID(*db_, organization.id);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  ExpectSameOrganization(*stored, organization);
  EXPECT_EQ(stored->email, std::nullopt);
  EXPECT_EQ(stored->created_at, created_at);
}

TEST_F(OrganizationRepositoryTest, DeleteRemovesTheRowAndUpdateDoesNotBringItBack) {
  entities::Organization organization = Created(NewOrganization());
  // A second row that must survive, so a delete that ignored its id would be noticed.
  const entities::Organization other = Created(NewOrganization());
  ASSERT_TRUE(repo_->Delete(*db_, organization.id).ok());

  auto gone = repo_->GetByID(*db_, organization.id);
  ASSERT_FALSE(gone.ok());
  ExpectNotFound(gone.error());
  EXPECT_TRUE(repo_->GetByID(*db_, other.id).ok());

  // The record in memory still has its old id. Saving it must fail with not found and must not
  // insert the row again, which the last read confirms.
  organization.name = "Saved after delete";
  util::Status saved = repo_->Update(*db_, organization);
  ASSERT_FALSE(saved.ok());
  ExpectNotFound(saved.error());
  auto still_gone = repo_->GetByID(*db_, organization.id);
  ASSERT_FALSE(still_gone.ok());
  ExpectNotFound(still_gone.error());
}

TEST_F(OrganizationRepositoryTest, ListAndCountApplyFilters) {
  // All three rows share this unique name, so a filter on it isolates them from the rest of the
  // table and the expected totals can be exact.
  const std::string name = "Filtered " + UniqueSuffix();
  entities::Organization basic = NewOrganization(entities::kPlanBasic);
  basic.name = name;
  entities::Organization premium = NewOrganization(entities::kPlanPremium);
  premium.name = name;
  entities::Organization premium_no_email = NewOrganization(entities::kPlanPremium);
  premium_no_email.name = name;
  premium_no_email.email = std::nullopt;
  // The ids exist only after Create, so the records are replaced by their created copies before
  // the case table reads the ids.
  basic = Created(basic);
  premium = Created(premium);
  premium_no_email = Created(premium_no_email);

  struct Case {
    const char* label;
    repository::OrganizationFilter filter;
    std::set<util::Uuid> want;
  };
  // Dropping the first letter leaves a text that is contained in the name but not equal to it. A
  // substring search would find all three rows there, while the exact match has to find none.
  const std::vector<Case> cases = {
      {"by name", {.name = name}, {basic.id, premium.id, premium_no_email.id}},
      {"by plan and name",
       {.name = name, .plan_type = entities::kPlanPremium},
       {premium.id, premium_no_email.id}},
      {"name is exact", {.name = name.substr(1)}, {}},
      {"nothing matches", {.name = name, .plan_type = "enterprise"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto page = repo_->List(*db_, c.filter, 10, 0);
    ASSERT_TRUE(page.ok()) << page.error().message;
    EXPECT_EQ(Ids(page->rows), c.want);
    // The limit of 10 is larger than any expected set, so the page holds all matches, and its
    // total, the separate Count and the set size must agree.
    EXPECT_EQ(page->total, static_cast<std::int64_t>(c.want.size()));
    auto count = repo_->Count(*db_, c.filter);
    ASSERT_TRUE(count.ok()) << count.error().message;
    EXPECT_EQ(*count, static_cast<std::int64_t>(c.want.size()));
  }

  auto listed = repo_->List(*db_, {.name = name, .plan_type = entities::kPlanBasic}, 10, 0);
  ASSERT_TRUE(listed.ok()) << listed.error().message;
  ASSERT_EQ(listed->rows.size(), 1u);
  ExpectSameOrganization(listed->rows[0], basic);
}

TEST_F(OrganizationRepositoryTest, ListPagesKeepTheFullTotal) {
  const std::string name = "Paged " + UniqueSuffix();
  std::set<util::Uuid> mine;
  // 25 rows do not divide evenly by the page size of 10, so the offsets below give two full pages,
  // a last page of 5 and an empty one.
  for (int i = 0; i < 25; ++i) {
    entities::Organization organization = NewOrganization();
    organization.name = name;
    mine.insert(Created(organization).id);
  }
  struct Case {
    int offset;
    std::size_t rows;
  };
  for (const Case& c : std::vector<Case>{{0, 10}, {10, 10}, {20, 5}, {30, 0}}) {
    SCOPED_TRACE("offset " + std::to_string(c.offset));
    auto page = repo_->List(*db_, {.name = name}, 10, c.offset);
    ASSERT_TRUE(page.ok()) << page.error().message;
    EXPECT_EQ(page->rows.size(), c.rows);
    // The total counts all matches, not the rows of the page: offset 30 returns no rows and still
    // reports 25.
    EXPECT_EQ(page->total, 25);
    for (const entities::Organization& organization : page->rows) {
      EXPECT_EQ(mine.count(organization.id), 1u);
    }
  }
  auto count = repo_->Count(*db_, {.name = name});
  ASSERT_TRUE(count.ok()) << count.error().message;
  EXPECT_EQ(*count, 25);
}

TEST_F(OrganizationRepositoryTest, GetWithOutletsLoadsOnlyItsOwnOutlets) {
  const entities::Organization organization = Created(NewOrganization());
  const entities::Organization neighbour = Created(NewOrganization());
  repository::OutletRepositoryImpl outlets(kClock);
  std::vector<entities::Outlet> own;
  for (int i = 0; i < 2; ++i) {
    entities::Outlet outlet = NewOutlet(organization.id);
    outlet.address = "Street " + std::to_string(i);
    outlet.tax_rate = util::Rate::FromUnits(1000);
    ASSERT_TRUE(outlets.Create(*db_, util::OrganizationScope(organization.id), outlet).ok());
    // Added after Create, so the copy has the generated id and the stored values that the later
    // comparison needs.
    own.push_back(outlet);
  }
  // An outlet of another organization, which must not appear in the loaded list.
  entities::Outlet foreign = NewOutlet(neighbour.id);
  ASSERT_TRUE(outlets.Create(*db_, util::OrganizationScope(neighbour.id), foreign).ok());

  auto loaded = repo_->GetWithOutlets(*db_, organization.id);
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  EXPECT_EQ(loaded->name, organization.name);
  // Has to be an ASSERT: the loop below dereferences the result of find_if, which is valid only if
  // every loaded id is also in own.
  ASSERT_EQ(Ids(loaded->outlets), Ids(own));
  for (const entities::Outlet& got : loaded->outlets) {
    const auto want = std::find_if(own.begin(), own.end(),
                                   [&](const entities::Outlet& o) { return o.id == got.id; });
    ExpectSameOutlet(got, *want);
  }

  // An organization without outlets must still be found, with an empty list. A plain inner join
  // between the two tables would lose it.
  auto bare = repo_->GetWithOutlets(*db_, Created(NewOrganization()).id);
  ASSERT_TRUE(bare.ok()) << bare.error().message;
  EXPECT_TRUE(bare->outlets.empty());
}

TEST_F(OrganizationRepositoryTest, CreatesInsideATransactionRollBackTogether) {
  repository::OutletRepositoryImpl outlets(kClock);
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    entities::Organization organization = NewOrganization();
    // Declared outside the lambda so that its id is still known afterwards. After a rollback the
    // objects in memory keep their ids, and these are used to show that neither row is left.
    entities::Outlet outlet;
    util::Status status = db_->InTransaction([&](db::Executor& tx) -> util::Status {
      // Both inserts go through tx. Run on *db_ instead, they would not be tied to this
      // transaction's outcome.
      if (auto s = repo_->Create(tx, organization); !s.ok()) return s;
      outlet = NewOutlet(organization.id);
      if (auto s = outlets.Create(tx, util::OrganizationScope(organization.id), outlet); !s.ok()) {
        return s;
      }
      // Both inserts have succeeded by now; returning an error from the lambda is what makes
      // InTransaction undo them and report a failed status.
      if (!commit) return util::Error("sign-up step failed");
      return util::Ok();
    });
    EXPECT_EQ(status.ok(), commit);
    EXPECT_EQ(repo_->GetByID(*db_, organization.id).ok(), commit);
    EXPECT_EQ(outlets.GetByID(*db_, util::OrganizationScope(organization.id), outlet.id).ok(),
              commit);
  }
}

// ---- outlets -----------------------------------------------------------------

TEST_F(OutletRepositoryTest, CreateTakesColumnDefaultsForZeroValues) {
  const util::Uuid organization_id = util::Uuid::NewV4();
  struct Case {
    const char* label;
    std::string currency;
    std::int64_t tax_rate;
    bool is_active;
    std::string want_currency;
    std::int64_t want_tax_rate;
  };
  // On insert, an empty currency becomes USD and a false active flag becomes true, since false
  // cannot be told apart from a flag left unset. A rate of 0 stays 0. Values that are not zero are
  // stored as given.
  const std::vector<Case> cases = {
      {"all zero values", "", 0, false, "USD", 0},
      {"given values", "EUR", 1000, true, "EUR", 1000},
      {"false flag takes the default", "JPY", 1, false, "JPY", 1},
      {"largest rate", "", 99999, true, "USD", 99999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    entities::Outlet outlet = NewOutlet(organization_id);
    outlet.currency = c.currency;
    outlet.tax_rate = util::Rate::FromUnits(c.tax_rate);
    outlet.is_active = c.is_active;
    const util::Timestamp before = util::Now();
    ASSERT_TRUE(repo_->Create(*db_, ScopeOf(outlet), outlet).ok());
    EXPECT_FALSE(outlet.id.IsNil());
    // Create must write the applied defaults back into the record. The comparison with the stored
    // row below depends on this as well.
    EXPECT_EQ(outlet.currency, c.want_currency);
    EXPECT_EQ(outlet.tax_rate.units(), c.want_tax_rate);
    EXPECT_TRUE(outlet.is_active);
    EXPECT_GE(outlet.created_at, before);
    EXPECT_EQ(outlet.updated_at, outlet.created_at);

    auto stored = Stored(outlet);
    ASSERT_TRUE(stored.ok()) << stored.error().message;
    ExpectSameOutlet(*stored, outlet);
  }

  // Reads the column as text to pin down its scale, which a round trip through Rate would not
  // reveal: 1000 units are stored as 0.1000, so one unit is a ten-thousandth. Only one of the four
  // rows has EUR, hence the single result.
  auto raw = db_->Exec(
      "SELECT tax_rate::text AS rate FROM outlets WHERE organization_id = $1 "
      "AND currency = 'EUR'",
      {db::P(organization_id)});
  ASSERT_TRUE(raw.ok()) << raw.error().message;
  ASSERT_EQ(raw->size(), 1u);
  EXPECT_EQ((*raw)[0].Text("rate"), "0.1000");
}

TEST_F(OutletRepositoryTest, OptionalTextsAreNullWhenAbsent) {
  const util::Uuid organization_id = util::Uuid::NewV4();
  const util::Uuid preset = util::Uuid::NewV4();
  entities::Outlet bare = NewOutlet(organization_id);
  bare.id = preset;
  ASSERT_TRUE(repo_->Create(*db_, ScopeOf(bare), bare).ok());
  EXPECT_EQ(bare.id, preset);
  entities::Outlet full = NewOutlet(organization_id);
  // The apostrophe would end a string literal in SQL, so this value only arrives intact if it is
  // passed as a parameter or escaped.
  full.address = "1 Main St, O'Fallon";
  full.timezone = "Asia/Jakarta";
  ASSERT_TRUE(repo_->Create(*db_, ScopeOf(full), full).ok());

  // Asks the database itself whether the columns are NULL, so that an empty string stored in place
  // of an absent value would show up.
  auto raw = db_->Exec(
      "SELECT id, address IS NULL AS no_address, timezone IS NULL AS no_timezone FROM outlets "
      "WHERE organization_id = $1",
      {db::P(organization_id)});
  ASSERT_TRUE(raw.ok()) << raw.error().message;
  ASSERT_EQ(raw->size(), 2u);
  for (std::size_t i = 0; i < raw->size(); ++i) {
    // The rows come in no fixed order, so each is recognised by its id. The bare row must have
    // both columns NULL and the full row neither, so one flag serves as the expected value for
    // both.
    const bool is_bare = (*raw)[i].Uuid("id") == bare.id;
    EXPECT_EQ((*raw)[i].Bool("no_address"), is_bare);
    EXPECT_EQ((*raw)[i].Bool("no_timezone"), is_bare);
  }

  auto stored_bare = Stored(bare);
  ASSERT_TRUE(stored_bare.ok()) << stored_bare.error().message;
  EXPECT_EQ(stored_bare->address, std::nullopt);
  EXPECT_EQ(stored_bare->timezone, std::nullopt);
  auto stored_full = Stored(full);
  ASSERT_TRUE(stored_full.ok()) << stored_full.error().message;
  ExpectSameOutlet(*stored_full, full);
}

TEST_F(OutletRepositoryTest, GetByIDOfUnknownIdIsNotFound) {
  auto missing =
      repo_->GetByID(*db_, util::OrganizationScope(util::Uuid::NewV4()), util::Uuid::NewV4());
  ASSERT_FALSE(missing.ok());
  ExpectNotFound(missing.error());
}

TEST_F(OutletRepositoryTest, ReadsByOrganizationReturnOnlyItsOutlets) {
  const util::Uuid organization_id = util::Uuid::NewV4();
  std::set<util::Uuid> mine;
  for (int i = 0; i < 5; ++i) mine.insert(Created(NewOutlet(organization_id)).id);
  // An outlet of a different organization, there to be left out of every read below.
  Created(NewOutlet(util::Uuid::NewV4()));

  const util::OrganizationScope scope(organization_id);
  auto all = repo_->GetByOrganizationID(*db_, scope);
  ASSERT_TRUE(all.ok()) << all.error().message;
  EXPECT_EQ(Ids(*all), mine);

  struct Case {
    int limit;
    int offset;
    std::size_t rows;
  };
  std::set<util::Uuid> paged;
  // With five outlets and a limit of 2, offset 4 leaves one row and offset 6 none; a limit of 10
  // returns all five. The total stays 5 throughout.
  for (const Case& c : std::vector<Case>{{2, 0, 2}, {2, 2, 2}, {2, 4, 1}, {2, 6, 0}, {10, 0, 5}}) {
    SCOPED_TRACE("limit " + std::to_string(c.limit) + " offset " + std::to_string(c.offset));
    auto page = repo_->List(*db_, scope, {}, c.limit, c.offset);
    ASSERT_TRUE(page.ok()) << page.error().message;
    EXPECT_EQ(page->rows.size(), c.rows);
    EXPECT_EQ(page->total, 5);
    for (const entities::Outlet& outlet : page->rows) {
      EXPECT_EQ(outlet.organization_id, organization_id);
      EXPECT_EQ(mine.count(outlet.id), 1u);
    }
  }

  // A random organization id without outlets gives empty results and a total of 0, not an error.
  const util::OrganizationScope empty_organization(util::Uuid::NewV4());
  auto none = repo_->GetByOrganizationID(*db_, empty_organization);
  ASSERT_TRUE(none.ok()) << none.error().message;
  EXPECT_TRUE(none->empty());
  auto no_page = repo_->List(*db_, empty_organization, {}, 10, 0);
  ASSERT_TRUE(no_page.ok()) << no_page.error().message;
  EXPECT_TRUE(no_page->rows.empty());
  EXPECT_EQ(no_page->total, 0);
}

TEST_F(OutletRepositoryTest, UpdateSavesTheWholeRow) {
  entities::Outlet outlet = NewOutlet(util::Uuid::NewV4());
  outlet.address = "Old street";
  outlet.currency = "EUR";
  outlet.tax_rate = util::Rate::FromUnits(1000);
  // Replaces the local record with the created one; Update and Stored need its id.
  outlet = Created(outlet);
  const util::Timestamp created_at = outlet.created_at;
  const util::Timestamp first_updated_at = outlet.updated_at;

  outlet.name = "Renamed " + UniqueSuffix();
  outlet.address = std::nullopt;
  outlet.timezone = "Europe/Paris";
  outlet.currency = "GBP";
  outlet.tax_rate = util::Rate::FromUnits(0);  // a save stores zero values as given,
  outlet.is_active = false;                    // unlike an insert
  ASSERT_TRUE(repo_->Update(*db_, ScopeOf(outlet), outlet).ok());
  EXPECT_GT(outlet.updated_at, first_updated_at);

  auto stored = Stored(outlet);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  ExpectSameOutlet(*stored, outlet);
  EXPECT_EQ(stored->created_at, created_at);
  EXPECT_FALSE(stored->is_active);
  EXPECT_EQ(stored->tax_rate, util::Rate());
}

TEST_F(OutletRepositoryTest, UpdateActiveStatusChangesOnlyTheFlag) {
  const entities::Outlet outlet = Created(NewOutlet(util::Uuid::NewV4()));
  util::Timestamp last_updated_at = outlet.updated_at;
  // Deactivation comes first because a new outlet is active, so each pass really changes the flag.
  for (const bool active : {false, true}) {
    SCOPED_TRACE(active ? "activate" : "deactivate");
    ASSERT_TRUE(repo_->UpdateActiveStatus(*db_, ScopeOf(outlet), outlet.id, active).ok());
    auto stored = Stored(outlet);
    ASSERT_TRUE(stored.ok()) << stored.error().message;
    EXPECT_EQ(stored->is_active, active);
    EXPECT_GT(stored->updated_at, last_updated_at);
    // Moves the mark forward, so the second change must be later than the first and not merely
    // later than the insert.
    last_updated_at = stored->updated_at;
    // Starts from the created record and replaces only the two fields that may differ, so the full
    // comparison catches a change to any other column.
    entities::Outlet expected = outlet;
    expected.is_active = active;
    expected.updated_at = stored->updated_at;
    ExpectSameOutlet(*stored, expected);
  }
}

TEST_F(OutletRepositoryTest, DeleteRemovesTheRowAndUpdateDoesNotBringItBack) {
  entities::Outlet outlet = Created(NewOutlet(util::Uuid::NewV4()));
  // Belongs to the same organization, so a delete that matched on the organization alone would
  // remove it too.
  const entities::Outlet sibling = Created(NewOutlet(outlet.organization_id));
  ASSERT_TRUE(repo_->Delete(*db_, ScopeOf(outlet), outlet.id).ok());

  auto gone = Stored(outlet);
  ASSERT_FALSE(gone.ok());
  ExpectNotFound(gone.error());
  EXPECT_TRUE(Stored(sibling).ok());

  util::Status saved = repo_->Update(*db_, ScopeOf(outlet), outlet);
  ASSERT_FALSE(saved.ok());
  ExpectNotFound(saved.error());
  EXPECT_FALSE(Stored(outlet).ok());
}

TEST_F(OutletRepositoryTest, ListAndCountApplyFilters) {
  const util::Uuid organization_id = util::Uuid::NewV4();
  entities::Outlet usd = NewOutlet(organization_id);
  usd.address = "Somewhere";
  usd = Created(usd);
  entities::Outlet eur = NewOutlet(organization_id);
  // Puts the two LIKE wildcards into a name as ordinary characters, for the cases that search for
  // them. The name also lacks the word that NewOutlet puts into the other two.
  eur.name = "Bar_50% " + UniqueSuffix();
  eur.currency = "EUR";
  eur.tax_rate = util::Rate::FromUnits(1000);
  eur = Created(eur);
  entities::Outlet inactive = NewOutlet(organization_id);
  inactive.currency = "EUR";
  inactive = Created(inactive);
  const util::OrganizationScope scope(organization_id);
  // The flag has to be cleared in a separate step, because Create turns a false flag into true.
  ASSERT_TRUE(repo_->UpdateActiveStatus(*db_, scope, inactive.id, false).ok());
  const entities::Outlet elsewhere = Created(NewOutlet(util::Uuid::NewV4()));

  struct Case {
    // Spelled out: GCC 12 takes the optionals of an aggregate-built filter for uninitialized.
    Case(const char* l, util::OrganizationScope s, repository::OutletFilter f,
         std::set<util::Uuid> w)
        : label(l), scope(s), filter(std::move(f)), want(std::move(w)) {}
    const char* label;
    util::OrganizationScope scope;
    repository::OutletFilter filter;
    std::set<util::Uuid> want;
  };
  // Search ignores letter case and matches part of a name, so OUTLET finds the two default names
  // but not the Bar one. A percent sign left as a wildcard would match all three outlets of the
  // organization; taken literally, it finds only the one that contains it.
  const std::vector<Case> cases = {
      {"organization", scope, {}, {usd.id, eur.id, inactive.id}},
      {"active flag", scope, {.is_active = false}, {inactive.id}},
      {"name in any letter case", scope, {.search = "OUTLET"}, {usd.id, inactive.id}},
      {"whole name", scope, {.search = usd.name}, {usd.id}},
      {"search and flag", scope, {.search = "outlet", .is_active = true}, {usd.id}},
      {"percent sign taken literally", scope, {.search = "%"}, {eur.id}},
      {"underscore taken literally", scope, {.search = "r_5"}, {eur.id}},
      {"nothing", scope, {.search = "no such outlet"}, {}},
      {"other organization", ScopeOf(elsewhere), {}, {elsewhere.id}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto page = repo_->List(*db_, c.scope, c.filter, 10, 0);
    ASSERT_TRUE(page.ok()) << page.error().message;
    EXPECT_EQ(Ids(page->rows), c.want);
    EXPECT_EQ(page->total, static_cast<std::int64_t>(c.want.size()));
    auto count = repo_->Count(*db_, c.scope, c.filter);
    ASSERT_TRUE(count.ok()) << count.error().message;
    EXPECT_EQ(*count, static_cast<std::int64_t>(c.want.size()));
  }

  // Three outlets match and the offset is 4, so the page is empty while the total is still 3.
  auto past_end = repo_->List(*db_, scope, {}, 2, 4);
  ASSERT_TRUE(past_end.ok()) << past_end.error().message;
  EXPECT_TRUE(past_end->rows.empty());
  EXPECT_EQ(past_end->total, 3);
}

// Another organization's outlet id reads as unknown and no write through it
// reaches the row; only the existence check looks past the organization.
TEST_F(OutletRepositoryTest, AnotherOrganizationsOutletIsNotFoundNorChanged) {
  const entities::Outlet outlet = Created(NewOutlet(util::Uuid::NewV4()));
  const util::OrganizationScope stranger(util::Uuid::NewV4());
  // The copy keeps the real owner's organization id and is saved under the stranger's scope, so
  // the update is refused only if the scope decides and not the record.
  entities::Outlet save_as_stranger = outlet;
  save_as_stranger.name = "Taken over";

  testsupport::ExpectAnsweredAsUnknown(
      {
          {"GetByID",
           [&] { return testsupport::StatusOf(repo_->GetByID(*db_, stranger, outlet.id)); }},
          {"GetByIDForUpdate",
           [&] {
             // This read is given tx and not *db_, and its status becomes the result of the whole
             // transaction.
             return db_->InTransaction([&](db::Executor& tx) -> util::Status {
               return testsupport::StatusOf(repo_->GetByIDForUpdate(tx, stranger, outlet.id));
             });
           }},
          {"GetWithOrders",
           [&] { return testsupport::StatusOf(repo_->GetWithOrders(*db_, stranger, outlet.id)); }},
          {"Update", [&] { return repo_->Update(*db_, stranger, save_as_stranger); }},
          {"UpdateActiveStatus",
           [&] { return repo_->UpdateActiveStatus(*db_, stranger, outlet.id, false); }, false},
          {"Delete", [&] { return repo_->Delete(*db_, stranger, outlet.id); }, false},
      },
      "record not found", [&] {
        // Reads the row as its owner and compares all columns, so a write that reported not found
        // but still changed something would be noticed.
        auto stored = Stored(outlet);
        ASSERT_TRUE(stored.ok()) << stored.error().message;
        ExpectSameOutlet(*stored, outlet);
      });

  // This check takes no scope: the first id exists under an organization the call is not told
  // about and must be reported as taken, the second is random and must not.
  for (const auto& [id, taken] :
       {std::pair{outlet.id, true}, std::pair{util::Uuid::NewV4(), false}}) {
    auto exists = repo_->ExistsInAnyOrganization(*db_, id);
    ASSERT_TRUE(exists.ok()) << exists.error().message;
    EXPECT_EQ(*exists, taken);
  }
}

// The organization an insert or a save writes is the scope's, whatever the
// record carries.
TEST_F(OutletRepositoryTest, InsertsAndSavesWriteTheScopesOrganization) {
  const util::OrganizationScope scope(util::Uuid::NewV4());
  const util::Uuid other = util::Uuid::NewV4();
  // The record names a different organization than the scope on purpose. Create must store the
  // scope's and also correct the record.
  entities::Outlet outlet = NewOutlet(other);
  ASSERT_TRUE(repo_->Create(*db_, scope, outlet).ok());
  EXPECT_EQ(outlet.organization_id, scope.organization_id());

  // Puts the wrong organization back, since Create has just replaced it, so that Update faces the
  // same mismatch.
  outlet.organization_id = other;
  outlet.name = "Saved in scope " + UniqueSuffix();
  ASSERT_TRUE(repo_->Update(*db_, scope, outlet).ok());

  auto stored = repo_->GetByID(*db_, scope, outlet.id);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  EXPECT_EQ(stored->organization_id, scope.organization_id());
  EXPECT_EQ(stored->name, outlet.name);
  // Nothing may have landed under the organization the record named, neither from the insert nor
  // from the save.
  auto elsewhere = repo_->GetByOrganizationID(*db_, util::OrganizationScope(other));
  ASSERT_TRUE(elsewhere.ok()) << elsewhere.error().message;
  EXPECT_TRUE(elsewhere->empty());
}

}  // namespace
