// The customer repository against the real PostgreSQL: the organization
// scope that bounds every operation on a customer by id, the unique indexes of the
// e-mail and the default, and the serialised changes of the default.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/statement.h"
#include "internal/entities/customer.h"
#include "internal/processor/customer_processor.h"
#include "internal/repository/customer_repository.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "tests/support/concurrency.h"
#include "tests/support/foreign_id_cases.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/test_env.h"

namespace {

using testsupport::StatusOf;
using util::OrganizationScope;

// Gives each test one repository over the inherited db_. Add writes through the repository, while
// StoredRow and Defaults read with plain SQL, so what they report does not depend on the
// repository's own scoping. Tests keep apart by making new organization ids, not by emptying the
// table.
class CustomerRepositoryTest : public testsupport::PgTest {
 protected:
  void SetUp() override {
    testsupport::PgTest::SetUp();
    // Without a database customers_ stays null, so no test body may go on to use it in that case.
    if (db_ == nullptr) return;
    customers_ =
        std::make_shared<repository::CustomerRepositoryImpl>(std::make_shared<util::SystemClock>());
  }

  // Organizations have no foreign key, so a fresh id is a fresh organization.
  entities::Customer Add(const util::Uuid& organization_id, const std::string& name,
                         bool is_default = false,
                         std::optional<std::string> email = std::nullopt) const {
    entities::Customer customer;
    customer.name = name;
    customer.email = std::move(email);
    customer.is_default = is_default;
    // Create fills in the customer it is given, which is why it is not const here: callers rely on
    // the id and created_at of the returned copy. The check below is an EXPECT because ASSERT
    // macros only work in functions that return void.
    const util::Status created =
        customers_->Create(*db_, OrganizationScope(organization_id), customer);
    EXPECT_TRUE(created.ok()) << created.error().message;
    return customer;
  }

  // The stored row as JSON text, or "<missing>".
  std::string StoredRow(const util::Uuid& id) const {
    // The whole row is taken as one text, so comparing two calls notices a change in any column,
    // not just the ones a test thought of.
    const util::Result<db::Rows> rows =
        db_->Exec("SELECT row_to_json(c)::text AS row FROM customers c WHERE id = $1", {db::P(id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    // A failed query also answers "<missing>", but the expectation above has already failed the
    // test by then.
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }

  // The names of the organization's default customers.
  std::vector<std::string> Defaults(const util::Uuid& organization_id) const {
    // There is no ORDER BY, so the order of several names would be arbitrary; the callers compare
    // against a single name or look only at the size.
    const util::Result<db::Rows> rows =
        db_->Exec("SELECT name FROM customers WHERE organization_id = $1 AND is_default",
                  {db::P(organization_id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    if (!rows.ok()) return {};
    return db::MapRows(*rows, [](const db::Row& row) { return row.Text("name"); });
  }

  std::shared_ptr<repository::CustomerRepositoryImpl> customers_;
};

// Each operation on another organization's customer finds nothing and
// changes nothing, the other organization's own default included; the
// owner's same call succeeds, so the ids are right.
TEST_F(CustomerRepositoryTest, AnotherOrganizationsCustomerIsNotFoundNorChanged) {
  const util::Uuid owner = util::Uuid::NewV4();
  const util::Uuid intruder = util::Uuid::NewV4();
  const entities::Customer mine = Add(owner, "Mine", false, "mine@example.com");
  // This one is a default on purpose: a SetAsDefault that cleared the scope's old default before
  // missing the foreign customer, and kept that change, would show up in this row.
  const entities::Customer theirs = Add(intruder, "Theirs", true);
  const OrganizationScope owner_scope(owner);
  const OrganizationScope intruder_scope(intruder);
  // A row lock lasts only as long as its transaction, so the locking read gets one of its own and
  // runs on tx, not on *db_.
  const auto in_transaction = [&](const auto& run) {
    return db_->InTransaction([&](db::Executor& tx) -> util::Status { return run(tx); });
  };
  // Both snapshots must be taken after the two inserts and before the first foreign call, as they
  // are what the rows are compared with.
  const std::string mine_before = StoredRow(mine.id);
  const std::string theirs_before = StoredRow(theirs.id);

  // StatusOf drops the value of a Result, so that reads and writes alike can be listed as calls
  // giving a plain Status.
  testsupport::ExpectAnsweredAsUnknown(
      {
          {"GetByID", [&] { return StatusOf(customers_->GetByID(*db_, intruder_scope, mine.id)); }},
          {"GetByIDForUpdate",
           [&] {
             return in_transaction([&](db::Executor& tx) {
               return StatusOf(customers_->GetByIDForUpdate(tx, intruder_scope, mine.id));
             });
           }},
          // The save matches the scope's organization, whatever the row says.
          {"Update",
           [&] {
             // The copy keeps the owner's id and organization; only the scope passed to Update is
             // foreign. The new name is what would betray a save that went through.
             entities::Customer changed = mine;
             changed.name = "Taken over";
             return customers_->Update(*db_, intruder_scope, changed);
           }},
          {"SetAsDefault",
           [&] { return StatusOf(customers_->SetAsDefault(*db_, intruder_scope, mine.id)); }},
          {"Delete", [&] { return customers_->Delete(*db_, intruder_scope, mine.id); }},
      },
      util::kRecordNotFound, [&] {
        EXPECT_EQ(StoredRow(mine.id), mine_before);
        EXPECT_EQ(StoredRow(theirs.id), theirs_before);
      });
  // The intruder's default is its own, not the owner's.
  const util::Result<entities::Customer> owners_default =
      customers_->GetDefaultCustomer(*db_, owner_scope);
  // The owner's only customer was added as a non-default, so not found is the right answer even
  // though the other organization has a default.
  ASSERT_FALSE(owners_default.ok());
  EXPECT_TRUE(owners_default.error().IsNotFound());

  const util::Result<entities::Customer> read = customers_->GetByID(*db_, owner_scope, mine.id);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(read->name, "Mine");
  EXPECT_EQ(read->email, "mine@example.com");
  // The time Create left in the entity must equal the one read back, so it may not carry more
  // precision than the column keeps.
  EXPECT_EQ(read->created_at, mine.created_at);
  const util::Result<entities::Customer> made_default =
      customers_->SetAsDefault(*db_, owner_scope, mine.id);
  ASSERT_TRUE(made_default.ok()) << made_default.error().message;
  EXPECT_TRUE(made_default->is_default);
  EXPECT_EQ(Defaults(owner), std::vector<std::string>{"Mine"});
  EXPECT_EQ(Defaults(intruder), std::vector<std::string>{"Theirs"});
  // This copy was read before SetAsDefault, so its is_default is still false. The owner's defaults
  // are therefore checked before this save and not after it.
  entities::Customer renamed = read.value();
  renamed.name = "Renamed";
  EXPECT_TRUE(customers_->Update(*db_, owner_scope, renamed).ok());
  // The delete comes last because each of the owner's calls above needs the row. The row itself
  // must be gone, not merely marked.
  EXPECT_TRUE(customers_->Delete(*db_, owner_scope, mine.id).ok());
  EXPECT_EQ(StoredRow(mine.id), "<missing>");
}

// The insert and the save take the organization from the scope, never from
// the row they are given.
TEST_F(CustomerRepositoryTest, TheScopeNamesTheOrganizationOfAnInsertAndASave) {
  const util::Uuid owner = util::Uuid::NewV4();
  const util::Uuid other = util::Uuid::NewV4();
  // Asks the table directly, since the organization held in the entity says nothing about what was
  // stored.
  const auto stored_organization = [&](const util::Uuid& id) {
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT organization_id::text AS organization FROM customers WHERE id = $1", {db::P(id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    return rows.ok() && !rows->empty() ? (*rows)[0].Text("organization") : "<missing>";
  };
  entities::Customer customer;
  customer.organization_id = other;
  customer.name = "Scoped";
  ASSERT_TRUE(customers_->Create(*db_, OrganizationScope(owner), customer).ok());
  EXPECT_EQ(customer.organization_id, owner);
  EXPECT_EQ(stored_organization(customer.id), owner.ToString());

  // Create has just replaced the field with the scope's organization, so the wrong one has to be
  // set again before the save.
  customer.organization_id = other;
  customer.name = "Renamed";
  ASSERT_TRUE(customers_->Update(*db_, OrganizationScope(owner), customer).ok());
  EXPECT_EQ(stored_organization(customer.id), owner.ToString());
}

// The cases run in order against the same rows, and each accepted insert stays for the later ones.
// The two customers added first are what they collide with: Ann holds both an e-mail and the
// default, and the other shows that missing e-mails do not count as equal.
TEST_F(CustomerRepositoryTest, AnEmailIsUniqueWithinItsOrganizationAndADefaultAlone) {
  const util::Uuid shop = util::Uuid::NewV4();
  const util::Uuid other_shop = util::Uuid::NewV4();
  Add(shop, "Ann", true, "ann@example.com");
  Add(shop, "No e-mail");
  struct Case {
    std::string name;
    util::Uuid organization_id;
    std::optional<std::string> email;
    bool is_default;
    bool refused;
  };
  const Case cases[] = {
      {"same e-mail, same organization", shop, "ann@example.com", false, true},
      {"same e-mail, another organization", other_shop, "ann@example.com", false, false},
      {"a second customer without e-mail", shop, std::nullopt, false, false},
      {"a second default", shop, "bea@example.com", true, true},
      {"another organization's default", other_shop, std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entities::Customer customer;
    customer.name = c.name;
    customer.email = c.email;
    customer.is_default = c.is_default;
    const util::Status created =
        customers_->Create(*db_, OrganizationScope(c.organization_id), customer);
    if (c.refused) {
      ASSERT_FALSE(created.ok());
      EXPECT_TRUE(created.error().IsUniqueViolation()) << created.error().message;
    } else {
      EXPECT_TRUE(created.ok()) << created.error().message;
    }
  }
  EXPECT_EQ(Defaults(shop), std::vector<std::string>{"Ann"});
}

// A set-default waiting for a customer that is deleted meanwhile fails, and
// its clearing of the old default is undone with it.
TEST_F(CustomerRepositoryTest, ADefaultSwitchToACustomerDeletedMeanwhileChangesNothing) {
  const util::Uuid organization_id = util::Uuid::NewV4();
  const OrganizationScope scope(organization_id);
  Add(organization_id, "Old default", true);
  const entities::Customer doomed = Add(organization_id, "Doomed");

  // Starts as an error so that a switch that never ran cannot pass for a success. The thread
  // writes it without a lock, so it may be read only after the join.
  util::Result<entities::Customer> switched = util::Error("the switch did not run");
  // Declared outside the transaction because it must be joined after the commit: the switch waits
  // for a row lock this transaction holds, and joining inside the body would wait forever.
  std::thread switcher;
  const util::Status deleted = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    if (util::Result<entities::Customer> locked =
            customers_->GetByIDForUpdate(tx, scope, doomed.id);
        !locked.ok()) {
      return locked.error();
    }
    const std::int64_t pid = testsupport::BackendPid(tx);
    // The switch goes through *db_ rather than tx, so it runs in a transaction of its own and
    // blocks on the row locked above.
    switcher = std::thread([&] { switched = customers_->SetAsDefault(*db_, scope, doomed.id); });
    // Deleting only once the switch is seen waiting fixes the order of events. If it never waits,
    // the body still carries on, so the transaction ends and the thread can finish.
    EXPECT_TRUE(testsupport::WaitForWaiters(*db_, pid, 1)) << "the switch never waited";
    return customers_->Delete(tx, scope, doomed.id);
  });
  // The thread was not started if the lock failed. The join must precede the ASSERT below, since
  // returning with a joinable thread would terminate the program.
  if (switcher.joinable()) switcher.join();
  ASSERT_TRUE(deleted.ok()) << deleted.error().message;

  ASSERT_FALSE(switched.ok());
  EXPECT_TRUE(switched.error().IsNotFound()) << switched.error().message;
  EXPECT_EQ(Defaults(organization_id), std::vector<std::string>{"Old default"});
}

// The first call creates the customer, and the second must find it again, shown by the equal id.
// The last part starts from an existing default, which is returned in place of a new one.
TEST_F(CustomerRepositoryTest, EnsuringTheDefaultCreatesTheWalkInCustomerOnce) {
  processor::CustomerProcessorImpl processor(db_, customers_);
  const util::Uuid organization_id = util::Uuid::NewV4();
  const util::Result<models::CustomerResponse> created =
      processor.EnsureDefaultCustomer(OrganizationScope(organization_id));
  ASSERT_TRUE(created.ok()) << created.error().message;
  EXPECT_EQ(created->organization_id, organization_id);
  EXPECT_EQ(created->name, "Walk In Customer");
  EXPECT_TRUE(created->is_default);
  EXPECT_TRUE(created->is_active);
  EXPECT_FALSE(created->email.has_value());
  EXPECT_FALSE(created->phone.has_value());
  EXPECT_FALSE(created->address.has_value());
  EXPECT_EQ(created->metadata, nlohmann::ordered_json::object());

  const util::Result<models::CustomerResponse> again =
      processor.EnsureDefaultCustomer(OrganizationScope(organization_id));
  ASSERT_TRUE(again.ok()) << again.error().message;
  EXPECT_EQ(again->id, created->id);

  // An organization with a default keeps it.
  const util::Uuid served = util::Uuid::NewV4();
  const entities::Customer regular = Add(served, "Regular", true);
  const util::Result<models::CustomerResponse> kept =
      processor.EnsureDefaultCustomer(OrganizationScope(served));
  ASSERT_TRUE(kept.ok()) << kept.error().message;
  EXPECT_EQ(kept->id, regular.id);
  EXPECT_EQ(Defaults(served), std::vector<std::string>{"Regular"});
}

// Ensures of the Walk In Customer and switches of the default, all at once in
// an organization without a default, all succeed and leave one default and at
// most one Walk In Customer.
TEST_F(CustomerRepositoryTest, SimultaneousDefaultChangesLeaveOneDefault) {
  processor::CustomerProcessorImpl processor(db_, customers_);
  // Even calls ensure the default and odd ones switch it, each to its own till: call 1 takes
  // tills[0] and call 7 takes tills[3], hence half as many tills as calls.
  constexpr int kChanges = 8;
  const util::Uuid organization_id = util::Uuid::NewV4();
  const OrganizationScope scope(organization_id);
  std::vector<util::Uuid> tills;
  for (int i = 0; i < kChanges / 2; ++i) {
    tills.push_back(Add(organization_id, "Till " + std::to_string(i)).id);
  }
  // One slot for each call, sized beforehand, lets the threads write without a lock. A slot left
  // unwritten keeps its error and fails the test.
  std::vector<util::Status> outcomes(kChanges, util::Error("the change did not run"));
  testsupport::RunAtOnce(kChanges, [&](int i) {
    outcomes[i] = i % 2 == 0 ? StatusOf(processor.EnsureDefaultCustomer(scope))
                             : StatusOf(processor.SetDefaultCustomer(scope, tills[i / 2]));
  });
  for (const util::Status& outcome : outcomes) {
    EXPECT_TRUE(outcome.ok()) << outcome.error().message;
  }
  EXPECT_EQ(Defaults(organization_id).size(), 1U);
  const util::Result<std::int64_t> walk_ins = db::QueryCount(
      *db_, "SELECT COUNT(*) AS count FROM customers WHERE organization_id = $1 AND name = $2",
      {db::P(organization_id), db::P(entities::kWalkInCustomerName)});
  ASSERT_TRUE(walk_ins.ok()) << walk_ins.error().message;
  // Zero is possible when a switch comes before every ensure, which then finds a till as the
  // default. One remains even if a till takes the default from it later.
  EXPECT_LE(*walk_ins, 1);
}

}  // namespace
