// Payment methods against the real PostgreSQL: the organization carried by
// every statement on a row by id, the relation loader's scope, and a write
// that loses the race for a name answered like the look-up before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/statement.h"
#include "internal/entities/payment_method.h"
#include "internal/processor/payment_method_processor.h"
#include "internal/repository/payment_method_repository.h"
#include "internal/util/clock.h"
#include "tests/support/concurrency.h"
#include "tests/support/foreign_id_cases.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/test_env.h"

namespace {

using testsupport::UniqueSuffix;

// Gives the tests a repository, ways to make methods, and two look-ups in plain SQL that go round
// the repository. The SQL look-ups apply no scope of their own, so they can show what is really
// stored whatever the repository answers.
class PaymentMethodRepositoryTest : public testsupport::PgTest {
 protected:
  void SetUp() override {
    testsupport::PgTest::SetUp();
    if (db_ == nullptr) return;
    // Held by shared pointer because the race test hands the same repository to a processor.
    methods_ = std::make_shared<repository::PaymentMethodRepositoryImpl>(
        std::make_shared<util::SystemClock>());
  }

  // Leaves id, organization and timestamps unset. Processor and configuration get real content so
  // that the comparison of whole rows has something to lose.
  static entities::PaymentMethod NewMethod(const std::string& name) {
    entities::PaymentMethod method;
    method.name = name;
    method.type = std::string(entities::kPaymentMethodCard);
    method.processor = "Acquirer";
    method.configuration = {{"terminal", "T-1"}};
    return method;
  }

  // Organizations have no foreign key, so a fresh id is a fresh organization.
  entities::PaymentMethod Created(const util::Uuid& organization_id,
                                  const std::string& name = "Card " + UniqueSuffix()) const {
    // The record returned is the one Create has completed, so its id and timestamps can be
    // compared with the database.
    entities::PaymentMethod method = NewMethod(name);
    const util::Status created =
        methods_->Create(*db_, util::OrganizationScope(organization_id), method);
    EXPECT_TRUE(created.ok()) << created.error().message;
    return method;
  }

  // The stored row as JSON text, or "<missing>".
  std::string StoredRow(const util::Uuid& id) const {
    // The whole row becomes one text, so a change to any column shows in a single comparison.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT row_to_json(t)::text AS row FROM payment_methods t WHERE id = $1", {db::P(id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    // A deleted row thus differs from every snapshot taken while it existed.
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }

  std::int64_t MethodsNamed(const util::Uuid& organization_id, const std::string& name) const {
    const util::Result<std::int64_t> count = db::QueryCount(
        *db_,
        "SELECT COUNT(*) AS count FROM payment_methods WHERE organization_id = $1 AND name = $2",
        {db::P(organization_id), db::P(name)});
    EXPECT_TRUE(count.ok()) << count.error().message;
    // -1 cannot be mistaken for a count, so a failed query does not satisfy a check for 0 or 1.
    return count.ok() ? *count : -1;
  }

  std::shared_ptr<repository::PaymentMethodRepositoryImpl> methods_;
};

// Reduces the rows to sorted ids, so that results can be compared without relying on the order in
// which the database returned them.
std::vector<util::Uuid> SortedIds(const std::vector<entities::PaymentMethod>& methods) {
  std::vector<util::Uuid> ids;
  for (const entities::PaymentMethod& method : methods) ids.push_back(method.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST_F(PaymentMethodRepositoryTest, AnotherOrganizationsMethodIsNotFoundNorChanged) {
  if (db_ == nullptr) return;
  const util::Uuid owner = util::Uuid::NewV4();
  const entities::PaymentMethod method = Created(owner);
  const util::OrganizationScope stranger(util::Uuid::NewV4());
  // The copy keeps the real id and the owner's organization_id. Only the scope passed with it is
  // foreign, so an update that took the organization from the record would succeed here.
  entities::PaymentMethod save_as_stranger = method;
  save_as_stranger.name = "Taken over";
  save_as_stranger.is_active = false;
  // Taken before the stranger's calls and compared afterwards as the proof that nothing changed.
  const std::string before = StoredRow(method.id);

  testsupport::ExpectAnsweredAsUnknown(
      {
          {"GetByID",
           [&] { return testsupport::StatusOf(methods_->GetByID(*db_, stranger, method.id)); }},
          {"GetByIDForUpdate",
           [&] {
             // A row lock lasts only as long as its transaction, so the locking read is given one.
             return db_->InTransaction([&](db::Executor& tx) -> util::Status {
               return testsupport::StatusOf(methods_->GetByIDForUpdate(tx, stranger, method.id));
             });
           }},
          {"Update", [&] { return methods_->Update(*db_, stranger, save_as_stranger); }},
          {"Delete", [&] { return methods_->Delete(*db_, stranger, method.id); }},
      },
      "record not found", [&] { EXPECT_EQ(StoredRow(method.id), before); });

  // The reads of several rows, and the name look-up, see none of it either.
  const util::Result<std::vector<entities::PaymentMethod>> by_ids =
      repository::SelectPaymentMethodsByIDs(*db_, stranger, {method.id});
  ASSERT_TRUE(by_ids.ok()) << by_ids.error().message;
  // Unlike the reads of one row, the reads of several succeed with nothing in them.
  EXPECT_TRUE(by_ids->empty());
  const util::Result<std::vector<entities::PaymentMethod>> active =
      methods_->GetActiveByOrganizationID(*db_, stranger);
  ASSERT_TRUE(active.ok()) << active.error().message;
  EXPECT_TRUE(active->empty());
  // Searches for the method's exact name, so only the scope can keep it out. The total is checked
  // as well as the rows, because a count without the scope would reveal that the method exists.
  const util::Result<repository::Page<entities::PaymentMethod>> listed =
      methods_->List(*db_, stranger, {.search = method.name}, 10, 0);
  ASSERT_TRUE(listed.ok()) << listed.error().message;
  EXPECT_TRUE(listed->rows.empty());
  EXPECT_EQ(listed->total, 0);
  // The owner's turn is the control: the name is found there, so the stranger's false comes from
  // the scope and not from a look-up that finds nothing.
  for (const auto& [scope, taken] :
       {std::pair{stranger, false}, std::pair{util::OrganizationScope(owner), true}}) {
    const util::Result<bool> exists =
        methods_->ExistsByName(*db_, scope, method.name, std::nullopt);
    ASSERT_TRUE(exists.ok()) << exists.error().message;
    EXPECT_EQ(*exists, taken);
  }
}

// The organization stored is the scope's, whatever the record carries.
TEST_F(PaymentMethodRepositoryTest, CreateAndSaveStoreTheScopesOrganization) {
  if (db_ == nullptr) return;
  const util::OrganizationScope owner(util::Uuid::NewV4());
  const util::Uuid other = util::Uuid::NewV4();
  entities::PaymentMethod method = NewMethod("Card " + UniqueSuffix());
  // The record names a different organization than the scope, to see which of the two is stored.
  method.organization_id = other;
  ASSERT_TRUE(methods_->Create(*db_, owner, method).ok());
  // Create also corrects the caller's record, not just the row.
  EXPECT_EQ(method.organization_id, owner.organization_id());

  // Set again because Create has just replaced it; otherwise the update would not be put to the
  // same test.
  method.organization_id = other;
  method.name = "Renamed " + UniqueSuffix();
  const util::Status saved = methods_->Update(*db_, owner, method);
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  const util::Result<entities::PaymentMethod> stored = methods_->GetByID(*db_, owner, method.id);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  EXPECT_EQ(stored->organization_id, owner.organization_id());
  EXPECT_EQ(stored->name, method.name);
  // Counted in plain SQL, since a row stored under the other organization would not show in the
  // owner's reads.
  EXPECT_EQ(MethodsNamed(other, method.name), 0);
}

TEST_F(PaymentMethodRepositoryTest, SelectByIDsLoadsOnlyTheOrganizationsRowsAmongTheIds) {
  if (db_ == nullptr) return;
  const util::Uuid owner = util::Uuid::NewV4();
  const entities::PaymentMethod first = Created(owner);
  const entities::PaymentMethod second = Created(owner);
  // Belongs to the owner but is in none of the id lists, so a query that ignored the ids would
  // return it.
  const entities::PaymentMethod not_asked = Created(owner);
  // Is asked for by id but belongs to another organization, so a query that ignored the scope
  // would return it.
  const entities::PaymentMethod foreign = Created(util::Uuid::NewV4());
  const util::Uuid unknown = util::Uuid::NewV4();

  // An empty list must give an empty result and no error, and a repeated id must give its row
  // once. In "mixed", four ids are asked for and two rows come back: the foreign and the unknown
  // id are left out silently.
  const struct {
    std::string label;
    std::vector<util::Uuid> ids;
    std::vector<util::Uuid> want;
  } cases[] = {
      {"none asked", {}, {}},
      {"one", {second.id}, {second.id}},
      {"repeated", {first.id, first.id}, {first.id}},
      {"mixed", {second.id, foreign.id, unknown, first.id}, {first.id, second.id}},
      {"only others", {foreign.id, unknown}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const util::Result<std::vector<entities::PaymentMethod>> loaded =
        repository::SelectPaymentMethodsByIDs(*db_, util::OrganizationScope(owner), c.ids);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    // Sorted on a copy because the ids are random: the id of first may well sort after that of
    // second, whatever order the case lists them in.
    std::vector<util::Uuid> want = c.want;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(SortedIds(*loaded), want);
  }

  // Rows come back whole, as stored.
  const util::Result<std::vector<entities::PaymentMethod>> loaded =
      repository::SelectPaymentMethodsByIDs(*db_, util::OrganizationScope(owner), {first.id});
  // The size is part of the fatal check because front() on an empty vector is undefined.
  ASSERT_TRUE(loaded.ok() && loaded->size() == 1u);
  const entities::PaymentMethod& row = loaded->front();
  EXPECT_EQ(row.organization_id, owner);
  EXPECT_EQ(row.name, first.name);
  EXPECT_EQ(row.type, first.type);
  EXPECT_EQ(row.processor, first.processor);
  EXPECT_EQ(row.configuration, first.configuration);
  EXPECT_EQ(row.is_active, first.is_active);
  // The times come from the system clock, so this also requires that the record handed back by
  // Create holds exactly what the database can store.
  EXPECT_EQ(row.created_at, first.created_at);
  EXPECT_EQ(row.updated_at, first.updated_at);
}

// Another transaction holds an uncommitted method of the name; the
// processor's look-up cannot see it, so its write waits on the name index and
// fails once that transaction commits. The answer is the name message, and
// the organization keeps one method of the name.
TEST_F(PaymentMethodRepositoryTest, AWriteLosingTheRaceForANameAnswersTheNameMessage) {
  if (db_ == nullptr) return;
  processor::PaymentMethodProcessorImpl processor(db_, methods_);
  // Creating and renaming both end in a write of the name, so both can lose the race and must
  // answer alike.
  const struct {
    std::string label;
    // Writes a method named name into organization_id through the processor.
    std::function<util::Status(const util::Uuid&, const std::string&)> write;
  } cases[] = {
      {"create",
       [&](const util::Uuid& organization_id, const std::string& name) {
         models::CreatePaymentMethodRequest request;
         request.name = name;
         request.type = std::string(entities::kPaymentMethodCash);
         return testsupport::StatusOf(
             processor.CreatePaymentMethod(util::OrganizationScope(organization_id), request));
       }},
      {"rename",
       [&](const util::Uuid& organization_id, const std::string& name) {
         // Made on the writer's own connection under a unique "Card" name, so it does not clash
         // with the held "Cash" name. Only the rename that follows has to wait.
         const entities::PaymentMethod renamed = Created(organization_id);
         models::UpdatePaymentMethodRequest request;
         request.name = name;
         return testsupport::StatusOf(processor.UpdatePaymentMethod(
             util::OrganizationScope(organization_id), renamed.id, request));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh organization and name for each case, so the count of one at the end is not affected
    // by the case before.
    const util::Uuid organization_id = util::Uuid::NewV4();
    const std::string name = "Cash " + UniqueSuffix();
    util::Status written;
    // Declared outside the transaction because it has to outlive it: the write can finish only
    // after the commit.
    std::thread writer;
    const util::Status held = db_->InTransaction([&](db::Executor& tx) -> util::Status {
      entities::PaymentMethod first = NewMethod(name);
      // The uncommitted row already has its entry in the unique index. A second insert of the name
      // must wait to learn whether this transaction commits or rolls back.
      if (util::Status created =
              methods_->Create(tx, util::OrganizationScope(organization_id), first);
          !created.ok()) {
        return created;
      }
      const std::int64_t pid = testsupport::BackendPid(tx);
      // Started only after the insert, so the writer is sure to meet the held name. It runs on
      // another connection, where the row is not yet visible.
      writer = std::thread([&] { written = c.write(organization_id, name); });
      // Returning before the writer is blocked would commit too early: its look-up might then see
      // the name, and the test would pass without a race.
      EXPECT_TRUE(testsupport::WaitForWaiters(*db_, pid, 1)) << "the write never waited";
      // Ending without an error lets the transaction commit, which turns the writer's wait into a
      // unique violation.
      return util::Ok();
    });
    // Joined only after the transaction has ended. A join inside it would hang, with the writer
    // waiting for the commit and the commit for the writer. If the first insert failed, there is
    // no thread to join.
    if (writer.joinable()) writer.join();
    ASSERT_TRUE(held.ok()) << held.error().message;

    ASSERT_FALSE(written.ok());
    // The caller must get the same sentence as when the look-up finds the name, not the database's
    // own text about a violated index.
    EXPECT_EQ(written.error().message,
              "payment method with name '" + name + "' already exists for this organization");
    // One row is the holder's. A second would mean that the losing write was stored too.
    EXPECT_EQ(MethodsNamed(organization_id, name), 1);
  }
}

}  // namespace
