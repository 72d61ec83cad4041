// Dining tables against the real PostgreSQL: the organization carried by
// every statement on a table by id, and the conditional occupation that a
// second occupier, waiting on the first one's row lock, finds already taken.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "internal/db/statement.h"
#include "internal/entities/dining_table.h"
#include "internal/repository/dining_table_repository.h"
#include "internal/util/clock.h"
#include "tests/support/api_fixture.h"
#include "tests/support/concurrency.h"
#include "tests/support/foreign_id_cases.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/test_env.h"

namespace {

using testsupport::UniqueSuffix;

// Gives each test a table repository on the system clock and two seeded tenants. The same call can
// then be made under the organization that owns a row and under one that does not. Rows made by
// SeedOrder and looked at by StoredRow go through plain SQL, so neither depends on the repository
// under test.
class TableRepositoryTest : public testsupport::PgTest {
 protected:
  void SetUp() override {
    testsupport::PgTest::SetUp();
    // Returning from SetUp does not stop the test body from running. Without a database tables_
    // stays null, which is why the tests repeat this check before they touch anything.
    if (db_ == nullptr) return;
    tables_ =
        std::make_shared<repository::TableRepositoryImpl>(std::make_shared<util::SystemClock>());
    owner_ = testsupport::SeedTenant(*db_);
    stranger_ = testsupport::SeedTenant(*db_);
  }

  // Stores an available table at the tenant's outlet and answers the entity after Create has had
  // it. No id is assigned here, so callers must take the id from the returned table.
  entities::DiningTable Created(const testsupport::SeededTenant& tenant) const {
    entities::DiningTable table;
    table.outlet_id = tenant.outlet_id;
    table.table_name = "Table " + UniqueSuffix();
    table.status = std::string(entities::kTableStatusAvailable);
    table.position_x = 1;
    table.position_y = 1;
    const util::Status created =
        tables_->Create(*db_, util::OrganizationScope(tenant.organization_id), table);
    // A non-fatal check, because gtest's ASSERT macros return without a value and cannot stand in
    // a function that answers a table.
    EXPECT_TRUE(created.ok()) << created.error().message;
    return table;
  }

  // An order of the tenant's outlet, straight into the database.
  util::Uuid SeedOrder(const testsupport::SeededTenant& tenant) const {
    const util::Uuid id = util::Uuid::NewV4();
    // The user id is a fresh one with no row behind it, which the orders table accepts. The
    // amounts agree with each other: subtotal 1 plus tax 0 gives total 1.
    const util::Result<db::Rows> inserted = db_->Exec(
        "INSERT INTO orders (id, organization_id, outlet_id, user_id, order_number, order_type, "
        "subtotal, tax_amount, total_amount) VALUES ($1, $2, $3, $4, $5, 'dine_in', 1, 0, 1)",
        {db::P(id), db::P(tenant.organization_id), db::P(tenant.outlet_id),
         db::P(util::Uuid::NewV4()), db::P("Order " + UniqueSuffix())});
    EXPECT_TRUE(inserted.ok()) << inserted.error().message;
    return id;
  }

  // Reads the whole row as JSON text, so that a change to any column makes two snapshots differ.
  // The query has no organization condition and therefore sees the row whoever owns it.
  std::string StoredRow(const util::Uuid& id) const {
    const util::Result<db::Rows> rows =
        db_->Exec("SELECT row_to_json(t)::text AS row FROM tables t WHERE id = $1", {db::P(id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    // A deleted row yields a text that no stored row can produce, so comparing it with an earlier
    // snapshot fails instead of reading past the end of an empty result.
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }

  std::shared_ptr<repository::TableRepositoryImpl> tables_;
  testsupport::SeededTenant owner_;
  testsupport::SeededTenant stranger_;
};

TEST_F(TableRepositoryTest, AnotherOrganizationsTableIsNotFoundNorChanged) {
  if (db_ == nullptr) return;
  const util::OrganizationScope owner(owner_.organization_id);
  const util::OrganizationScope stranger(stranger_.organization_id);
  const entities::DiningTable free_table = Created(owner_);
  entities::DiningTable occupied = Created(owner_);
  const util::Uuid owners_order = SeedOrder(owner_);
  // ReleaseTable needs an occupied table to aim at, while the occupation cases need a free one,
  // hence the two tables. This call also shows that OccupyTable works when table, order and scope
  // agree.
  ASSERT_TRUE(tables_->OccupyTable(*db_, owner, occupied.id, owners_order, util::Timestamp{}).ok());
  const util::Uuid strangers_order = SeedOrder(stranger_);
  // The copy keeps the real id and changes other fields. If Update matched by id alone, the new
  // name and status would land in the owner's row and show in its snapshot.
  entities::DiningTable save_as_stranger = free_table;
  save_as_stranger.table_name = "Taken over";
  save_as_stranger.status = std::string(entities::kTableStatusMaintenance);
  // Both snapshots must come after the occupation above, since that statement itself changes the
  // second row.
  const std::string free_before = StoredRow(free_table.id);
  const std::string occupied_before = StoredRow(occupied.id);

  // Each case pairs a label with one operation that has to miss. They share one expected message,
  // so a foreign id cannot be told apart from an id that does not exist.
  testsupport::ExpectAnsweredAsUnknown(
      {
          {"GetByID",
           [&] { return testsupport::StatusOf(tables_->GetByID(*db_, stranger, free_table.id)); }},
          {"GetByIDForUpdate",
           [&] {
             // A row lock lives only as long as its transaction, so the locking read runs inside
             // one.
             return db_->InTransaction([&](db::Executor& tx) -> util::Status {
               return testsupport::StatusOf(tables_->GetByIDForUpdate(tx, stranger, free_table.id));
             });
           }},
          {"Update", [&] { return tables_->Update(*db_, stranger, save_as_stranger); }},
          {"DeleteUnlessOccupied",
           [&] { return tables_->DeleteUnlessOccupied(*db_, stranger, free_table.id); }},
          {"OccupyTable",
           [&] {
             // The order belongs to the stranger, as does the scope. The table is the single
             // foreign part, so a miss here cannot be blamed on the order.
             return testsupport::StatusOf(tables_->OccupyTable(*db_, stranger, free_table.id,
                                                               strangers_order, util::Timestamp{}));
           }},
          {"ReleaseTable",
           [&] {
             // Aimed at the occupied table on purpose: a free one could be refused for its state,
             // which would say nothing about the organization.
             return testsupport::StatusOf(
                 tables_->ReleaseTable(*db_, stranger, occupied.id, util::Money::FromCents(500)));
           }},
          // The owner's table with another organization's order.
          {"OccupyTable with a foreign order",
           [&] {
             return testsupport::StatusOf(tables_->OccupyTable(*db_, owner, free_table.id,
                                                               strangers_order, util::Timestamp{}));
           }},
      },
      "record not found", [&] {
        EXPECT_EQ(StoredRow(free_table.id), free_before);
        EXPECT_EQ(StoredRow(occupied.id), occupied_before);
      });

  // The reads of several rows see none of it either, even naming the outlet.
  const util::Result<repository::Page<entities::DiningTable>> listed =
      tables_->List(*db_, stranger, {.outlet_id = owner_.outlet_id}, 10, 0);
  // The owner's outlet holds two tables at this point, so an empty page can come only from the
  // organization condition. The total is checked too, because a count without that condition would
  // give away that the rows exist.
  ASSERT_TRUE(listed.ok()) << listed.error().message;
  EXPECT_TRUE(listed->rows.empty());
  EXPECT_EQ(listed->total, 0);
  // The outlet has one free and one occupied table. Either query would answer one row if it looked
  // at the outlet alone.
  for (const bool occupied_list : {false, true}) {
    const auto found = occupied_list
                           ? tables_->GetOccupiedTables(*db_, stranger, owner_.outlet_id)
                           : tables_->GetAvailableTables(*db_, stranger, owner_.outlet_id);
    ASSERT_TRUE(found.ok()) << found.error().message;
    EXPECT_TRUE(found->empty());
  }
  const util::Result<std::int64_t> counted =
      tables_->CountByOutletID(*db_, stranger, owner_.outlet_id);
  // Counting by outlet alone would give 2 here.
  ASSERT_TRUE(counted.ok()) << counted.error().message;
  EXPECT_EQ(*counted, 0);

  // The owner reads its occupied table with the order loaded.
  const util::Result<entities::DiningTable> own = tables_->GetByID(*db_, owner, occupied.id);
  ASSERT_TRUE(own.ok()) << own.error().message;
  ASSERT_TRUE(own->order.has_value());
  EXPECT_EQ(own->order->id, owners_order);
}

// The second occupier's statement waits for the first one's uncommitted
// occupation, then re-reads the row, finds it occupied and matches nothing.
TEST_F(TableRepositoryTest, ASecondOccupationWaitingOnTheFirstMatchesNothing) {
  if (db_ == nullptr) return;
  const util::OrganizationScope owner(owner_.organization_id);
  const entities::DiningTable table = Created(owner_);
  const util::Uuid first_order = SeedOrder(owner_);
  const util::Uuid second_order = SeedOrder(owner_);

  // Raised inside the first transaction once its update has gone through, so that the second
  // occupation cannot start before the row is locked.
  testsupport::Signal first_holds;
  std::future<util::Status> first = std::async(std::launch::async, [&] {
    return db_->InTransaction([&](db::Executor& tx) -> util::Status {
      const util::Result<entities::DiningTable> taken =
          tables_->OccupyTable(tx, owner, table.id, first_order, util::Timestamp{});
      if (!taken.ok()) return taken.error();
      // The pid has to be read through tx, because the waiter is looked for by the backend that
      // holds the lock, and that is this transaction's connection.
      const std::int64_t pid = testsupport::BackendPid(tx);
      first_holds.Raise();
      // Commit only once the second statement waits on this row.
      EXPECT_TRUE(testsupport::WaitForWaiters(*db_, pid, 1));
      return util::Ok();
    });
  });
  // If this assertion ends the test early, the destructor of the future from std::async still
  // waits for the task. The future is declared after the signal and the table, so it goes first
  // and the task never uses destroyed locals.
  ASSERT_TRUE(first_holds.Wait());
  const util::Result<entities::DiningTable> second =
      tables_->OccupyTable(*db_, owner, table.id, second_order, util::Timestamp{});
  const util::Status first_done = first.get();
  ASSERT_TRUE(first_done.ok()) << first_done.error().message;
  ASSERT_FALSE(second.ok());
  EXPECT_TRUE(second.error().IsNotFound()) << second.error().message;

  const util::Result<entities::DiningTable> stored = tables_->GetByID(*db_, owner, table.id);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  // The first order is still on the table, so the second statement did not overwrite it after its
  // wait.
  EXPECT_EQ(stored->status, entities::kTableStatusOccupied);
  EXPECT_EQ(stored->order_id, first_order);
}

}  // namespace
