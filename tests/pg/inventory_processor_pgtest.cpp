// The stock rules over the real PostgreSQL: absolute and relative changes of
// one row racing each other lose nothing, and the ledger that records them
// commits or rolls back with the change.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/db/statement.h"
#include "internal/processor/inventory_processor.h"
#include "internal/util/clock.h"
#include "tests/support/concurrency.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/test_env.h"

namespace {

using testsupport::UniqueSuffix;

// One recorded change of the row, as stored.
struct Recorded {
  std::int64_t quantity = 0;
  std::int64_t previous = 0;
  std::int64_t next = 0;
};

class InventoryProcessorTest : public testsupport::PgTest {
 protected:
  void SetUp() override {
    testsupport::PgTest::SetUp();
    if (db_ == nullptr) return;
    const auto clock = std::make_shared<util::SystemClock>();
    processor_ = std::make_unique<processor::InventoryProcessorImpl>(
        db_, std::make_shared<repository::InventoryRepositoryImpl>(clock),
        std::make_shared<repository::InventoryMovementRepositoryImpl>(clock),
        std::make_shared<repository::ProductRepositoryImpl>(clock),
        std::make_shared<repository::OutletRepositoryImpl>(clock));
    outlet_id_ = Insert("INSERT INTO outlets (id, organization_id, name) VALUES ($1, $2, $3)",
                        {db::P(scope_.organization_id()), db::P("Outlet " + UniqueSuffix())});
    const util::Uuid category_id =
        Insert("INSERT INTO categories (id, organization_id, name) VALUES ($1, $2, $3)",
               {db::P(scope_.organization_id()), db::P("Category " + UniqueSuffix())});
    product_id_ = Insert(
        "INSERT INTO products (id, organization_id, category_id, name, price, cost) "
        "VALUES ($1, $2, $3, $4, 2, 0.5)",
        {db::P(scope_.organization_id()), db::P(category_id), db::P("Cola " + UniqueSuffix())});
  }

  util::Uuid Insert(const std::string& sql, db::Params rest) const {
    const util::Uuid id = util::Uuid::NewV4();
    rest.insert(rest.begin(), db::P(id));
    const util::Status done = db::ExecOnly(*db_, sql, rest);
    EXPECT_TRUE(done.ok()) << sql << ": " << done.error().message;
    return id;
  }

  models::InventoryResponse Create(std::int64_t quantity) const {
    util::Result<models::InventoryResponse> created =
        processor_->CreateInventory(scope_, editor_, {outlet_id_, product_id_, quantity, 0});
    EXPECT_TRUE(created.ok()) << created.error().message;
    return created.ok() ? *created : models::InventoryResponse{};
  }

  std::int64_t StoredQuantity() const {
    const util::Result<std::int64_t> quantity =
        db::QueryCount(*db_,
                       "SELECT quantity AS count FROM inventory "
                       "WHERE outlet_id = $1 AND product_id = $2",
                       {db::P(outlet_id_), db::P(product_id_)});
    EXPECT_TRUE(quantity.ok()) << quantity.error().message;
    return quantity.ok() ? *quantity : -1;
  }

  // The row's movements in whole units, oldest first.
  std::vector<Recorded> Ledger() const {
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT (quantity)::bigint AS quantity, previous_quantity::bigint AS previous, "
        "new_quantity::bigint AS next FROM inventory_movements "
        "WHERE outlet_id = $1 AND item_id = $2 AND movement_type = 'adjustment' "
        "AND user_id = $3 ORDER BY created_at, id",
        {db::P(outlet_id_), db::P(product_id_), db::P(editor_.user_id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    if (!rows.ok()) return {};
    return db::MapRows(*rows, [](const db::Row& row) {
      return Recorded{row.Int("quantity"), row.Int("previous"), row.Int("next")};
    });
  }

  util::OrganizationScope scope_{util::Uuid::NewV4()};
  models::StockEditor editor_{util::Uuid::NewV4()};
  util::Uuid outlet_id_;
  util::Uuid product_id_;
  std::unique_ptr<processor::InventoryProcessorImpl> processor_;
};

// Updates that set the quantity race adjustments of the same row. Each change
// reads the quantity under the row lock, so the ledger's differences add up
// to the final stock: an update that overwrote a concurrent adjustment, or
// recorded its difference from a stale quantity, would break the sum.
TEST_F(InventoryProcessorTest, AbsoluteAndRelativeChangesOfOneRowLoseNothing) {
  if (db_ == nullptr) return;
  const models::InventoryResponse row = Create(5);
  constexpr int kRacers = 16;
  testsupport::RunAtOnce(kRacers, [&](int index) {
    const util::Result<models::InventoryResponse> changed =
        index % 2 == 0
            ? processor_->UpdateInventory(scope_, editor_, row.id, {100 + index, std::nullopt})
            : processor_->AdjustInventory(scope_, editor_, product_id_, outlet_id_, {-3, "count"});
    EXPECT_TRUE(changed.ok()) << changed.error().message;
  });

  const std::vector<Recorded> ledger = Ledger();
  std::int64_t recorded_change = 0;
  for (const Recorded& movement : ledger) {
    EXPECT_EQ(movement.next, movement.previous + movement.quantity);
    EXPECT_GE(movement.next, 0);
    recorded_change += movement.quantity;
  }
  EXPECT_EQ(recorded_change, StoredQuantity());
  EXPECT_EQ(ledger.front().previous, 0) << "the create records the initial stock";
}

// An adjustment past the largest stock the ledger records is refused by rule
// after the change found the row under its lock; the change rolls back.
TEST_F(InventoryProcessorTest, AnAdjustmentPastTheLargestStockLeavesTheStockAsItWas) {
  if (db_ == nullptr) return;
  Create(999'999'999);
  util::Result<models::InventoryResponse> adjusted =
      processor_->AdjustInventory(scope_, editor_, product_id_, outlet_id_, {1, "one more"});
  ASSERT_FALSE(adjusted.ok());
  EXPECT_TRUE(adjusted.error().IsRefused()) << adjusted.error().message;
  EXPECT_EQ(adjusted.error().message, "delta must keep the quantity at most 999999999");
  EXPECT_EQ(StoredQuantity(), 999'999'999);
  EXPECT_EQ(Ledger().size(), 1u);
}

}  // namespace
