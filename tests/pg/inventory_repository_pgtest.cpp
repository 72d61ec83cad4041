// The stock rows and the stock ledger against the real PostgreSQL: relative
// changes that race on one row lose nothing and never go below zero, rows
// created one by one or in batches and read back with their relations, the
// stock list's filters and order, the ledger's filters, date bounds and order,
// and the organization carried by every operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "internal/db/statement.h"
#include "internal/entities/inventory_movement.h"
#include "internal/repository/inventory_movement_repository.h"
#include "internal/repository/inventory_repository.h"
#include "internal/util/time_util.h"
#include "tests/support/concurrency.h"
#include "tests/support/counting_executor.h"
#include "tests/support/foreign_id_cases.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/stand_ins.h"
#include "tests/support/test_env.h"

namespace {

using repository::AdjustedStock;
using repository::InventoryFilter;
using repository::InventoryMovementFilter;
using testsupport::UniqueSuffix;

// Parses a test instant. A text that does not parse fails the running test at once, but the
// function still answers a default timestamp, because EXPECT, unlike ASSERT, may be used in a
// function that returns a value and lets it go on.
util::Timestamp At(const std::string& rfc3339) {
  const std::optional<util::Timestamp> parsed = util::ParseTimestamp(rfc3339);
  EXPECT_TRUE(parsed.has_value()) << rfc3339;
  return parsed.value_or(util::Timestamp{});
}

// A calendar date as a bound: midnight UTC at the start of that day.
util::Timestamp Day(const std::string& yyyy_mm_dd) { return At(yyyy_mm_dd + "T00:00:00Z"); }

// An outlet with one product of its organization.
struct Shop {
  // A fresh random organization for each Shop. Counts and lists scoped to one organization
  // therefore see just what the test put there, and a loop that seeds a new shop per case starts
  // from an empty stock and ledger.
  util::Uuid organization_id = util::Uuid::NewV4();
  // The three ids below are filled in by SeedShop once it has inserted the rows they name.
  util::Uuid outlet_id;
  util::Uuid category_id;
  util::Uuid product_id;
  std::string product_name;

  // Built anew from organization_id on each call, so a copy of a Shop with another product or
  // category still answers the same organization.
  util::OrganizationScope scope() const { return util::OrganizationScope(organization_id); }
};

// Holds both repositories and the seeding helpers. Parent rows, most stock rows and the
// stored-state checks go through plain SQL on db_ and not through the repositories, so a
// repository's write is checked independently of its own reads, and a test can seed states, such
// as a NULL reorder level, that NewRow does not build.
class InventoryRepositoryTest : public testsupport::PgTest {
 protected:
  // The base class runs first because it provides db_. When there is no database the repositories
  // stay null, so nothing may use stock_ or ledger_ in that case. Both share clock_, so one Set
  // moves the time for stock and ledger alike.
  void SetUp() override {
    testsupport::PgTest::SetUp();
    if (db_ == nullptr) return;
    stock_ = std::make_unique<repository::InventoryRepositoryImpl>(clock_);
    ledger_ = std::make_unique<repository::InventoryMovementRepositoryImpl>(clock_);
  }

  // Inserts one row whose id is $1 and the other values rest; answers the id.
  util::Uuid Insert(const std::string& sql, db::Params rest) const {
    // The id is made here and put in front of the other parameters, so it becomes $1 and the
    // caller's values start at $2: AddOutlet's two values, organization and name, land in $2 and
    // $3. The parameter list is taken by value since it is changed. On failure the test is marked
    // failed and the id is still answered, although no row has it.
    const util::Uuid id = util::Uuid::NewV4();
    rest.insert(rest.begin(), db::P(id));
    const util::Status done = db::ExecOnly(*db_, sql, rest);
    EXPECT_TRUE(done.ok()) << sql << ": " << done.error().message;
    return id;
  }

  // Takes the organization and not a Shop, so that a test can give one organization further
  // outlets. The unique suffix keeps the names apart between calls.
  util::Uuid AddOutlet(const util::Uuid& organization_id) const {
    return Insert("INSERT INTO outlets (id, organization_id, name) VALUES ($1, $2, $3)",
                  {db::P(organization_id), db::P("Outlet " + UniqueSuffix())});
  }

  // The organization and the category both come from the Shop passed in; a copy of a shop with
  // another category_id puts the product into that category. The price is fixed at 1, the cost is
  // zero unless given, and no SKU is written: tests that need one call SetSku afterwards.
  util::Uuid AddProduct(const Shop& shop, const std::string& name,
                        util::Money cost = util::Money()) const {
    return Insert(
        "INSERT INTO products (id, organization_id, category_id, name, price, cost) "
        "VALUES ($1, $2, $3, $4, 1, $5)",
        {db::P(shop.organization_id), db::P(shop.category_id), db::P(name), db::PMoney(cost)});
  }

  // Inserts parents before children: the outlet and the category first, then the product that
  // names the category. It creates no stock row, which the "missing row" cases depend on; a test
  // that wants stock calls SeedStock.
  Shop SeedShop(const std::string& product_name = "Product") const {
    Shop shop;
    shop.outlet_id = AddOutlet(shop.organization_id);
    shop.category_id =
        Insert("INSERT INTO categories (id, organization_id, name) VALUES ($1, $2, $3)",
               {db::P(shop.organization_id), db::P("Category " + UniqueSuffix())});
    // The given name stays as the front part so that searches can match it, while the suffix keeps
    // two shops seeded with the same name distinct. The full name is kept in the Shop for
    // comparing with what the relations load.
    shop.product_name = product_name + " " + UniqueSuffix();
    shop.product_id = AddProduct(shop, shop.product_name);
    return shop;
  }

  // A separate step because AddProduct's insert leaves the column out; a product never passed here
  // is the "without SKU" case of the stock list test.
  void SetSku(const util::Uuid& product_id, const std::string& sku) const {
    const util::Status done = db::ExecOnly(*db_, "UPDATE products SET sku = $2 WHERE id = $1",
                                           {db::P(product_id), db::P(sku)});
    EXPECT_TRUE(done.ok()) << done.error().message;
  }

  // Shorthand for the shop's own outlet and product with a reorder level of 0. The adjustment test
  // relies on that 0: it expects the same level from a seeded row and from one the repository
  // creates.
  void SeedStock(const Shop& shop, std::int64_t quantity) const {
    SeedStock(shop.outlet_id, shop.product_id, quantity, 0);
  }
  // Answers the row's id.
  util::Uuid SeedStock(const util::Uuid& outlet_id, const util::Uuid& product_id,
                       std::int64_t quantity, std::optional<std::int64_t> reorder_level) const {
    // Writes straight to the table, with none of the repository's scope checks, so it can also
    // pair one organization's product with another's outlet. An empty reorder level is stored as
    // NULL, which differs from 0: a NULL level never counts as low stock. No updated_at is written
    // from clock_ here.
    return Insert(
        "INSERT INTO inventory (id, outlet_id, product_id, quantity, reorder_level) "
        "VALUES ($1, $2, $3, $4, $5)",
        {db::P(outlet_id), db::P(product_id), db::P(quantity), db::P(reorder_level)});
  }

  // The stock rows of the product at the outlet as JSON texts.
  std::vector<std::string> StoredStock(const util::Uuid& outlet_id,
                                       const util::Uuid& product_id) const {
    // Each row is turned into one JSON text holding its columns, so comparing two snapshots
    // notices a change in any column, the time included. The answer is a vector and not a single
    // row so that a missing row (size 0) and a second row for the pair (size 2) can both be seen.
    // There is no organization condition, so misplaced rows show up as well.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT row_to_json(i)::text AS row FROM inventory i "
        "WHERE outlet_id = $1 AND product_id = $2",
        {db::P(outlet_id), db::P(product_id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    // The failure is already recorded above; leaving here keeps the failed result from being
    // dereferenced.
    if (!rows.ok()) return {};
    return db::MapRows(*rows, [](const db::Row& row) { return row.Text("row"); });
  }
  // The same snapshot for the shop's own outlet and product.
  std::vector<std::string> StoredStock(const Shop& shop) const {
    return StoredStock(shop.outlet_id, shop.product_id);
  }

  // The number of stock rows at the organization's outlets.
  std::int64_t StoredRowsOf(const util::Uuid& organization_id) const {
    // A stock row is counted for the organization of its outlet, not of its product; a row at a
    // foreign outlet is therefore counted for that other organization. A failed query answers -1,
    // which equals none of the counts the tests expect.
    const util::Result<std::int64_t> count = db::QueryCount(
        *db_,
        "SELECT COUNT(*) AS count FROM inventory i JOIN outlets o ON o.id = i.outlet_id "
        "WHERE o.organization_id = $1",
        {db::P(organization_id)});
    EXPECT_TRUE(count.ok()) << count.error().message;
    return count.ok() ? *count : -1;
  }

  // New rows for every pair of outlets (the shop's and outlets - 1 new ones)
  // and new products of the shop, quantities and levels varying by row.
  std::vector<entities::Inventory> Grid(const Shop& shop, int outlets, int products) const {
    // Creates the outlets and products in the database but only builds the stock rows in memory;
    // the caller decides how to insert them. The shop's outlet is the first, so asking for 5
    // outlets adds 4 new ones.
    std::vector<util::Uuid> outlet_ids = {shop.outlet_id};
    while (static_cast<int>(outlet_ids.size()) < outlets) {
      outlet_ids.push_back(AddOutlet(shop.organization_id));
    }
    // The shop's seeded product is not among these: the grid uses new products only.
    std::vector<util::Uuid> product_ids;
    for (int i = 0; i < products; ++i) {
      product_ids.push_back(AddProduct(shop, "Grid " + UniqueSuffix()));
    }
    std::vector<entities::Inventory> rows;
    for (const util::Uuid& outlet_id : outlet_ids) {
      for (const util::Uuid& product_id : product_ids) {
        // The row's position in the result. Rows run outlet by outlet, so with 50 products per
        // outlet the row at index 100 is the third outlet's first product. The position serves as
        // the quantity and its remainder by 7 as the level: row 10 gets quantity 10 and level 3,
        // which lets a read-back notice values that ended up on the wrong row.
        const auto n = static_cast<std::int64_t>(rows.size());
        rows.push_back(NewRow(outlet_id, product_id, n, n % 7));
      }
    }
    return rows;
  }

  // Leaves the id and updated_at untouched: the repository is expected to fill in both on create,
  // and a caller that wants its own id sets it afterwards.
  static entities::Inventory NewRow(const util::Uuid& outlet_id, const util::Uuid& product_id,
                                    std::int64_t quantity, std::int64_t reorder_level) {
    entities::Inventory row;
    row.outlet_id = outlet_id;
    row.product_id = product_id;
    row.quantity = quantity;
    row.reorder_level = reorder_level;
    return row;
  }

  // BulkCreate inside a transaction of its own.
  util::Status CreateInTransaction(const util::OrganizationScope& scope,
                                   std::vector<entities::Inventory>& rows) {
    // The rows are passed through by reference, so the ids and times BulkCreate sets are visible
    // to the caller afterwards. An error status from the lambda makes InTransaction roll back,
    // which is what removes the rows of batches that were already inserted.
    return db_->InTransaction(
        [&](db::Executor& tx) -> util::Status { return stock_->BulkCreate(tx, scope, rows); });
  }

  // QueryCount reads a column named count, hence the alias on quantity. A failed read, such as one
  // finding no row, answers -1, a value the repository never leaves in stock because quantities
  // stop at zero.
  std::int64_t StoredQuantity(const Shop& shop) const {
    const util::Result<std::int64_t> quantity = db::QueryCount(
        *db_, "SELECT quantity AS count FROM inventory WHERE outlet_id = $1 AND product_id = $2",
        {db::P(shop.outlet_id), db::P(shop.product_id)});
    EXPECT_TRUE(quantity.ok()) << quantity.error().message;
    return quantity.ok() ? *quantity : -1;
  }

  // count changes of delta each, released together on the pool; answers the
  // (before, after) pairs in the order the row went through them.
  std::vector<std::pair<std::int64_t, std::int64_t>> AdjustAtOnce(const Shop& shop, int count,
                                                                  std::int64_t delta) {
    // Protects the pairs, which the concurrent callbacks append to.
    std::mutex guard;
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
    testsupport::RunAtOnce(count, [&](int) {
      // Runs before the lock is taken, on db_ and not on one shared transaction; taking the lock
      // earlier would run the changes one after another and remove the race under test.
      const util::Result<AdjustedStock> adjusted =
          stock_->AdjustQuantity(*db_, shop.scope(), shop.outlet_id, shop.product_id, delta);
      const std::lock_guard<std::mutex> lock(guard);
      EXPECT_TRUE(adjusted.ok()) << adjusted.error().message;
      // A failed change adds no pair, so callers check the number of pairs before they look at the
      // chain.
      if (adjusted.ok()) pairs.emplace_back(adjusted->previous_quantity, adjusted->row.quantity);
    });
    // Pairs arrive in the order the callbacks finished, which need not be the order in which the
    // database applied them. Sorting restores that order: additions go through rising quantities,
    // takes through falling ones, hence the reversal. Ten takes of 5 from 20 become (20,15),
    // (15,10), (10,5), (5,0) and then six times (0,0).
    std::sort(pairs.begin(), pairs.end());
    if (delta < 0) std::reverse(pairs.begin(), pairs.end());
    return pairs;
  }

  // A movement of the shop's product, every optional column left empty.
  entities::InventoryMovement NewMovement(const Shop& shop) const {
    // A sale of two units, written as -2000 thousandths because stock leaves the outlet. Tests
    // copy and adjust this template; whatever they do not set stays empty and shows the defaults.
    entities::InventoryMovement movement;
    movement.organization_id = shop.organization_id;
    movement.outlet_id = shop.outlet_id;
    movement.item_id = shop.product_id;
    movement.item_type = std::string(entities::kMovementItemProduct);
    movement.movement_type = std::string(entities::kMovementSale);
    movement.quantity = util::Quantity::FromThousandths(-2000);
    movement.user_id = user_id_;
    return movement;
  }

  // Creates the movement with the clock at the instant; answers its id.
  util::Uuid Record(entities::InventoryMovement movement, util::Timestamp at) {
    // The clock is set first because Create takes created_at from it; this is how tests place
    // movements in time. The movement is a copy, so the id Create assigns does not reach the
    // caller's template, and recording one template several times makes separate movements. The
    // clock stays at this instant afterwards.
    clock_->Set(at);
    const util::Status created =
        ledger_->Create(*db_, util::OrganizationScope(movement.organization_id), movement);
    EXPECT_TRUE(created.ok()) << created.error().message;
    return movement.id;
  }

  // An order of the shop with one payment: the parents the ledger's keys name.
  std::pair<util::Uuid, util::Uuid> SeedOrderAndPayment(const Shop& shop) const {
    // The order goes in before the payment, which names it. The payment insert carries no
    // organization of its own; its link to one is the order.
    const util::Uuid order_id = Insert(
        "INSERT INTO orders (id, organization_id, outlet_id, user_id, order_number, order_type, "
        "subtotal, tax_amount, total_amount) VALUES ($1, $2, $3, $4, $5, 'dine_in', 1, 0, 1)",
        {db::P(shop.organization_id), db::P(shop.outlet_id), db::P(user_id_),
         db::P("Order " + UniqueSuffix())});
    // The payment method is a random id for which no row is inserted.
    const util::Uuid payment_id = Insert(
        "INSERT INTO payments (id, order_id, payment_method_id, amount) VALUES ($1, $2, $3, 1)",
        {db::P(order_id), db::P(util::Uuid::NewV4())});
    return {order_id, payment_id};
  }

  // Time stands still until a test calls Set, so a written updated_at or created_at can be
  // compared with clock_->Now() exactly. The repositories hold the same object, so a Set takes
  // effect on their next write.
  const std::shared_ptr<testsupport::FixedClock> clock_ =
      std::make_shared<testsupport::FixedClock>(At("2026-03-05T10:00:00Z"));
  // One user per test, shared by the movements of different shops. In the list test the user
  // filter therefore matches the stranger's movement too, and only the organization scope keeps it
  // out of the answer.
  const util::Uuid user_id_ = util::Uuid::NewV4();
  std::unique_ptr<repository::InventoryRepositoryImpl> stock_;
  std::unique_ptr<repository::InventoryMovementRepositoryImpl> ledger_;
};

// Checks that the changes form one unbroken sequence from first to last, each starting where the
// one before it ended. A lost update shows as two changes with the same start: (0,1) followed by
// (0,1) fails because 1 is not 0. The pairs must already be in the order AdjustAtOnce gives them.
void ExpectChained(const std::vector<std::pair<std::int64_t, std::int64_t>>& pairs,
                   std::int64_t first, std::int64_t last) {
  // Guards front() and back() below. ASSERT leaves just this helper, not the calling test.
  ASSERT_FALSE(pairs.empty());
  EXPECT_EQ(pairs.front().first, first);
  EXPECT_EQ(pairs.back().second, last);
  for (std::size_t i = 1; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i - 1].second, pairs[i].first) << "change " << i;
  }
}

// Each change adds to the quantity the previous one left, also when the row
// does not exist yet and every change races to create it.
TEST_F(InventoryRepositoryTest, SimultaneousAdditionsToOneRowLoseNone) {
  // The two rounds cover different races: with a row the changes compete to update it, without one
  // they compete to insert it, and those that lose the insert must still add their share.
  for (const bool row_exists : {true, false}) {
    SCOPED_TRACE(row_exists ? "existing row" : "missing row");
    const Shop shop = SeedShop();
    // SeedShop makes no stock row, so skipping this leaves the pair without one.
    if (row_exists) SeedStock(shop, 0);

    // Twenty additions of 1 must pass through 0 to 20 in single steps, in whatever order the
    // threads get their turn.
    const auto pairs = AdjustAtOnce(shop, 20, +1);

    ASSERT_EQ(pairs.size(), 20u);
    ExpectChained(pairs, 0, 20);
    for (const auto& [before, after] : pairs) EXPECT_EQ(after, before + 1);
    // A race to create must not end in two rows for the pair.
    EXPECT_EQ(StoredStock(shop).size(), 1u);
    EXPECT_EQ(StoredQuantity(shop), 20);
  }
}

// Ten takes of 5 ask for 50 while 20 are in stock. In whatever order they run, four of them take 5
// each and the other six find 0 and leave 0. The takes beyond the stock succeed with a change of
// nothing and are not refused, so ten pairs are expected.
TEST_F(InventoryRepositoryTest, SimultaneousTakesStopAtZeroAndChain) {
  const Shop shop = SeedShop();
  SeedStock(shop, 20);

  const auto pairs = AdjustAtOnce(shop, 10, -5);

  ASSERT_EQ(pairs.size(), 10u);
  ExpectChained(pairs, 20, 0);
  for (const auto& [before, after] : pairs) {
    EXPECT_GE(after, 0);
    // The previous quantity is the real one before the change, not one worked out backwards from
    // the result: for a take at zero the pair is (0,0), not (5,0).
    EXPECT_EQ(after, std::max<std::int64_t>(before - 5, 0));
  }
  EXPECT_EQ(StoredQuantity(shop), 0);
}

// Each case gives the stored quantity, the change and the two numbers the repository must answer.
// A missing row counts as 0 before the change, and a result below zero is cut to zero: 3 with a
// change of -10 answers previous 3 and quantity 0. Even a take from a missing row creates the row,
// with quantity 0.
TEST_F(InventoryRepositoryTest, AdjustmentAddsToTheRowOrCreatesIt) {
  struct Case {
    const char* label;
    std::optional<std::int64_t> stored;  // none: no row yet
    std::int64_t delta;
    std::int64_t previous;
    std::int64_t quantity;
  };
  const std::vector<Case> cases = {
      {"missing row, added to", std::nullopt, 5, 0, 5},
      {"missing row, taken from", std::nullopt, -3, 0, 0},
      {"added to", 3, 4, 3, 7},
      {"taken from", 10, -3, 10, 7},
      {"taken past zero", 3, -10, 3, 0},
      {"zero taken from", 0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new shop per case, so no case sees the stock row of the one before it.
    const Shop shop = SeedShop();
    if (c.stored.has_value()) SeedStock(shop, *c.stored);
    // An instant with a full six-digit fraction, the finest PostgreSQL timestamps hold; a time cut
    // to milliseconds or seconds on the way would not equal the clock's below.
    clock_->Set(At("2026-03-05T11:12:13.456789Z"));

    const util::Result<AdjustedStock> adjusted =
        stock_->AdjustQuantity(*db_, shop.scope(), shop.outlet_id, shop.product_id, c.delta);

    ASSERT_TRUE(adjusted.ok()) << adjusted.error().message;
    EXPECT_EQ(adjusted->previous_quantity, c.previous);
    EXPECT_EQ(adjusted->row.quantity, c.quantity);
    EXPECT_EQ(adjusted->row.outlet_id, shop.outlet_id);
    EXPECT_EQ(adjusted->row.product_id, shop.product_id);
    // Holds for both origins: SeedStock writes a level of 0, and a row the adjustment creates must
    // start with 0 too.
    EXPECT_EQ(adjusted->row.reorder_level, 0);
    EXPECT_EQ(adjusted->row.updated_at, clock_->Now());
    EXPECT_FALSE(adjusted->row.id.IsNil());
    EXPECT_EQ(StoredStock(shop).size(), 1u);
    EXPECT_EQ(StoredQuantity(shop), c.quantity);
  }
}

// Through another organization, or with a product of another organization,
// no stock row changes and none is created.
TEST_F(InventoryRepositoryTest, AnotherOrganizationsOutletOrProductChangesNoStock) {
  // Three shops in three organizations: one with stock whose row must stay as it is, one without
  // stock whose row must not come into being, and one that lends its outlet or product to mixed
  // pairs. The stranger's organization owns nothing at all.
  const Shop shop = SeedShop();
  SeedStock(shop, 8);
  const Shop unstocked = SeedShop();
  const Shop elsewhere = SeedShop();
  const util::OrganizationScope stranger(util::Uuid::NewV4());
  // Taken before the refused calls; the check at the end compares the whole row with it, so a
  // touched updated_at would fail as well as a changed quantity.
  const std::vector<std::string> stored = StoredStock(shop);

  // A change of +5 would leave a visible trace on a stocked pair and create a row on an unstocked
  // one, so a call that wrongly gets through is noticed by the final check.
  auto adjust = [&](const util::OrganizationScope& scope, const util::Uuid& outlet_id,
                    const util::Uuid& product_id) {
    return testsupport::StatusOf(stock_->AdjustQuantity(*db_, scope, outlet_id, product_id, +5));
  };
  // Writes and single-row reads must answer not found, the same as for ids that do not exist. The
  // entries with a trailing false are reads whose proper answer is a success with nothing in it;
  // their lambdas turn an answer that does hold something into an error.
  testsupport::ExpectAnsweredAsUnknown(
      {
          {"stocked outlet as a stranger",
           [&] { return adjust(stranger, shop.outlet_id, shop.product_id); }},
          {"stocked outlet as its product's organization",
           [&] { return adjust(elsewhere.scope(), shop.outlet_id, shop.product_id); }},
          {"unstocked outlet as a stranger",
           [&] { return adjust(stranger, unstocked.outlet_id, unstocked.product_id); }},
          {"own outlet, another organization's product",
           [&] { return adjust(shop.scope(), shop.outlet_id, elsewhere.product_id); }},
          {"another organization's outlet, own product",
           [&] { return adjust(shop.scope(), elsewhere.outlet_id, shop.product_id); }},
          {"set as a stranger",
           [&] {
             return testsupport::StatusOf(
                 stock_->SetQuantity(*db_, stranger, shop.outlet_id, shop.product_id, 1));
           }},
          {"set an unstocked outlet as a stranger",
           [&] {
             return testsupport::StatusOf(
                 stock_->SetQuantity(*db_, stranger, unstocked.outlet_id, unstocked.product_id, 1));
           }},
          {"bulk change as a stranger",
           [&] {
             return testsupport::StatusOf(stock_->BulkAdjustQuantity(*db_, stranger, shop.outlet_id,
                                                                     {{shop.product_id, +1}}));
           }},
          {"read as a stranger",
           [&] {
             return testsupport::StatusOf(
                 stock_->GetByProductAndOutlet(*db_, stranger, shop.product_id, shop.outlet_id));
           }},
          {"low and zero stock as a stranger",
           [&]() -> util::Status {
             // Both reads have the same signature, so one loop calls them through pointers to
             // members of the interface. The call on the implementation object is still dispatched
             // to its own override.
             for (auto read : {&repository::InventoryRepository::GetLowStock,
                               &repository::InventoryRepository::GetZeroStock}) {
               const auto rows = ((*stock_).*read)(*db_, stranger, shop.outlet_id);
               if (!rows.ok()) return rows.error();
               if (!rows->empty()) return util::Error("answered rows");
             }
             return util::Ok();
           },
           false},
          {"total value as a stranger",
           [&]() -> util::Status {
             const auto total = stock_->GetTotalValueByOutlet(*db_, stranger, shop.outlet_id);
             if (!total.ok()) return total.error();
             return *total == util::Money() ? util::Ok() : util::Error("answered a value");
           },
           false},
      },
      util::kRecordNotFound, [&] {
        // Looks at the tables directly: the stocked row is unchanged, the unstocked pair still has
        // no row, and neither mixed pair of outlet and product was created.
        EXPECT_EQ(StoredStock(shop), stored);
        EXPECT_TRUE(StoredStock(unstocked).empty());
        EXPECT_TRUE(StoredStock(shop.outlet_id, elsewhere.product_id).empty());
        EXPECT_TRUE(StoredStock(elsewhere.outlet_id, shop.product_id).empty());
      });
}

// Unlike an adjustment the given number replaces the stored one: 9 set to 4 is 4, not 13. A
// negative number is stored as 0, for a new row and for an existing one alike.
TEST_F(InventoryRepositoryTest, SetQuantityReplacesOrCreatesTheRow) {
  struct Case {
    const char* label;
    std::optional<std::int64_t> stored;
    std::int64_t quantity;
    std::int64_t want;
  };
  const std::vector<Case> cases = {
      {"missing row", std::nullopt, 6, 6},
      {"missing row, negative", std::nullopt, -2, 0},
      {"stored row", 9, 4, 4},
      {"stored row, negative", 9, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Shop shop = SeedShop();
    if (c.stored.has_value()) SeedStock(shop, *c.stored);

    const auto set =
        stock_->SetQuantity(*db_, shop.scope(), shop.outlet_id, shop.product_id, c.quantity);

    ASSERT_TRUE(set.ok()) << set.error().message;
    EXPECT_EQ(set->quantity, c.want);
    EXPECT_EQ(set->updated_at, clock_->Now());
    EXPECT_EQ(StoredStock(shop).size(), 1u);
    // GetByProductAndOutlet takes the product before the outlet, while SetQuantity takes the
    // outlet before the product. Both are plain Uuids, so the compiler does not notice a swap.
    const auto read =
        stock_->GetByProductAndOutlet(*db_, shop.scope(), shop.product_id, shop.outlet_id);
    ASSERT_TRUE(read.ok()) << read.error().message;
    // The answered row must be the stored one, not a copy with an id that was never written.
    EXPECT_EQ(read->id, set->id);
    EXPECT_EQ(read->quantity, c.want);
  }
}

// Inside one transaction every entry changes, or, when one fails, none.
TEST_F(InventoryRepositoryTest, BulkAdjustmentChangesAllOrNothing) {
  // The outlet starts with 10 of the first product and no row for the second, so one call covers
  // both an existing and a missing row.
  const Shop shop = SeedShop();
  SeedStock(shop, 10);
  const util::Uuid second = AddProduct(shop, "Second " + UniqueSuffix());
  const Shop elsewhere = SeedShop();

  // Takes 4 from 10 and adds 3 to nothing, giving (10, 6) and (0, 3) as the pairs of before and
  // after.
  const auto changed =
      db_->InTransaction([&](db::Executor& tx) -> util::Result<std::vector<AdjustedStock>> {
        return stock_->BulkAdjustQuantity(tx, shop.scope(), shop.outlet_id,
                                          {{shop.product_id, -4}, {second, +3}});
      });
  ASSERT_TRUE(changed.ok()) << changed.error().message;
  ASSERT_EQ(changed->size(), 2u);
  // Looked up by product and not by position, because the answer need not follow the order of the
  // request.
  const std::map<util::Uuid, std::pair<std::int64_t, std::int64_t>> want = {
      {shop.product_id, {10, 6}}, {second, {0, 3}}};
  for (const AdjustedStock& change : *changed) {
    EXPECT_EQ(std::make_pair(change.previous_quantity, change.row.quantity),
              want.at(change.row.product_id));
  }
  // The changes come back in ascending product id. The ids are random, so which product was named
  // first in the call varies from run to run against this order.
  EXPECT_LT(changed->front().row.product_id, changed->back().row.product_id);

  // The third entry names a product of another organization and makes the call fail. The first two
  // entries are valid on their own, so the quantities of 6 and 3 checked below stay only if
  // nothing of the call is kept.
  const auto refused =
      db_->InTransaction([&](db::Executor& tx) -> util::Result<std::vector<AdjustedStock>> {
        return stock_->BulkAdjustQuantity(
            tx, shop.scope(), shop.outlet_id,
            {{shop.product_id, -1}, {second, -1}, {elsewhere.product_id, -1}});
      });
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().IsNotFound()) << refused.error().message;
  EXPECT_EQ(StoredQuantity(shop), 6);
  // A copy of the shop pointing at the second product, so that StoredQuantity can read that
  // product's row at the same outlet.
  Shop second_shop = shop;
  second_shop.product_id = second;
  EXPECT_EQ(StoredQuantity(second_shop), 3);
}

// Four products sit on the edges of the rules. Low stock means quantity at or below the level: 4
// of 4 counts, 5 of 4 does not, 0 of 0 does. Zero stock looks at the quantity alone, so the
// product without a level appears there but not among the low ones.
TEST_F(InventoryRepositoryTest, LowAndZeroStockAndTotalValueOfAnOutlet) {
  const Shop shop = SeedShop();
  const util::Uuid at_level =
      AddProduct(shop, "At level " + UniqueSuffix(), util::Money::FromCents(150));
  const util::Uuid above = AddProduct(shop, "Above " + UniqueSuffix(), util::Money::FromCents(200));
  const util::Uuid empty = AddProduct(shop, "Empty " + UniqueSuffix(), util::Money::FromCents(999));
  const util::Uuid no_level =
      AddProduct(shop, "No level " + UniqueSuffix(), util::Money::FromCents(10));
  SeedStock(shop.outlet_id, at_level, 4, 4);
  SeedStock(shop.outlet_id, above, 5, 4);
  SeedStock(shop.outlet_id, empty, 0, 0);
  SeedStock(shop.outlet_id, no_level, 0, std::nullopt);
  // The same products' stock at another outlet of the organization.
  const util::Uuid other_outlet = AddOutlet(shop.organization_id);
  // At the other outlet the first product is both at zero and below its level. If the zero stock
  // read ignored the outlet, that product would turn up in its answer, where it is not expected.
  SeedStock(other_outlet, at_level, 0, 9);

  // Reduces an answer to its product ids, since the order is not under test here, and checks on
  // the way that each row brings its product and that product's category. A failed read gives an
  // empty set, which then also fails the comparison.
  auto products = [](const util::Result<std::vector<entities::Inventory>>& rows) {
    std::set<util::Uuid> ids;
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    if (!rows.ok()) return ids;
    for (const entities::Inventory& row : *rows) {
      EXPECT_TRUE(row.product.has_value());
      if (row.product.has_value()) {
        EXPECT_TRUE(row.product->category.has_value());
      }
      ids.insert(row.product_id);
    }
    return ids;
  };
  EXPECT_EQ(products(stock_->GetLowStock(*db_, shop.scope(), shop.outlet_id)),
            (std::set<util::Uuid>{at_level, empty}));
  EXPECT_EQ(products(stock_->GetZeroStock(*db_, shop.scope(), shop.outlet_id)),
            (std::set<util::Uuid>{empty, no_level}));

  const auto total = stock_->GetTotalValueByOutlet(*db_, shop.scope(), shop.outlet_id);
  ASSERT_TRUE(total.ok()) << total.error().message;
  // Quantity times the product's cost, summed over the outlet: 4 at 1.50 and 5 at 2.00 make 16.00.
  // The two products at zero add nothing whatever they cost.
  EXPECT_EQ(*total, util::Money::FromCents(4 * 150 + 5 * 200));
  // An outlet without stock rows has a value of zero; it is not an error.
  const auto none =
      stock_->GetTotalValueByOutlet(*db_, shop.scope(), AddOutlet(shop.organization_id));
  ASSERT_TRUE(none.ok()) << none.error().message;
  EXPECT_EQ(*none, util::Money());
}

// Writes one movement with its columns filled and one with the optional ones left empty, then
// reads both back. The pair shows that given values survive unchanged and what an empty column
// reads as.
TEST_F(InventoryRepositoryTest, MovementIsStoredAsGivenWithDefaultsForEmptyColumns) {
  const Shop shop = SeedShop();
  const auto [order_id, payment_id] = SeedOrderAndPayment(shop);
  entities::InventoryMovement full = NewMovement(shop);
  full.quantity = util::Quantity::FromThousandths(-5000);
  // Five units before and none after. The new quantity is a real zero here, which must be stored
  // as 0 and stay distinct from the absent value in the bare movement.
  full.previous_quantity = util::Quantity::FromThousandths(5000);
  full.new_quantity = util::Quantity();
  full.unit_cost = util::Money::FromCents(125);
  // The cost is positive although the quantity is negative: 5 units at 1.25 read back below as
  // 6.25.
  full.total_cost = util::StockCost::Of(full.unit_cost, full.quantity);
  full.reference_type = std::string(entities::kMovementReferencePayment);
  full.reference_id = payment_id;
  full.order_id = order_id;
  full.payment_id = payment_id;
  full.reason = "Sale from order payment";
  full.notes = "Order: A-1, Payment: x";
  full.metadata = {{"order_item_id", "abc"}};
  const util::Uuid full_id = Record(full, At("2026-03-05T10:00:00.000123Z"));
  const util::Uuid bare_id = Record(NewMovement(shop), At("2026-03-05T10:00:01Z"));

  const auto stored_full = ledger_->GetByID(*db_, shop.scope(), full_id);
  ASSERT_TRUE(stored_full.ok()) << stored_full.error().message;
  EXPECT_EQ(stored_full->organization_id, shop.organization_id);
  EXPECT_EQ(stored_full->outlet_id, shop.outlet_id);
  EXPECT_EQ(stored_full->item_id, shop.product_id);
  // Compared with literal texts and not with the constants used for writing, so that a changed
  // constant, which would no longer match rows already stored, fails here.
  EXPECT_EQ(stored_full->item_type, "PRODUCT");
  EXPECT_EQ(stored_full->movement_type, "sale");
  EXPECT_EQ(stored_full->quantity, full.quantity);
  EXPECT_EQ(stored_full->previous_quantity, full.previous_quantity);
  EXPECT_EQ(stored_full->new_quantity, full.new_quantity);
  EXPECT_EQ(stored_full->unit_cost, util::Money::FromCents(125));
  EXPECT_EQ(stored_full->total_cost.ToString(), "6.25");
  EXPECT_EQ(stored_full->reference_type, std::optional<std::string>("payment"));
  EXPECT_EQ(stored_full->reference_id, std::optional<util::Uuid>(payment_id));
  EXPECT_EQ(stored_full->order_id, std::optional<util::Uuid>(order_id));
  EXPECT_EQ(stored_full->payment_id, std::optional<util::Uuid>(payment_id));
  EXPECT_EQ(stored_full->user_id, user_id_);
  EXPECT_EQ(stored_full->reason, full.reason);
  EXPECT_EQ(stored_full->notes, full.notes);
  EXPECT_EQ(stored_full->metadata, full.metadata);
  EXPECT_EQ(stored_full->created_at, At("2026-03-05T10:00:00.000123Z"));
  // GetByID answers the bare movement; the relations come only with GetWithRelations, checked
  // further down.
  EXPECT_FALSE(stored_full->product.has_value());

  const auto stored_bare = ledger_->GetByID(*db_, shop.scope(), bare_id);
  ASSERT_TRUE(stored_bare.ok()) << stored_bare.error().message;
  // The defaults differ by column: quantities, references and texts stay absent, the two costs
  // read as zero, and the metadata reads as an empty JSON object, not as null.
  EXPECT_EQ(stored_bare->previous_quantity, std::nullopt);
  EXPECT_EQ(stored_bare->new_quantity, std::nullopt);
  EXPECT_EQ(stored_bare->unit_cost, util::Money());
  EXPECT_EQ(stored_bare->total_cost, util::StockCost());
  EXPECT_EQ(stored_bare->reference_type, std::nullopt);
  EXPECT_EQ(stored_bare->order_id, std::nullopt);
  EXPECT_EQ(stored_bare->reason, std::nullopt);
  EXPECT_EQ(stored_bare->metadata, entities::Metadata::object());

  const auto related = ledger_->GetWithRelations(*db_, shop.scope(), full_id);
  ASSERT_TRUE(related.ok()) << related.error().message;
  ASSERT_TRUE(related->product.has_value());
  EXPECT_EQ(related->product->name, shop.product_name);
  ASSERT_TRUE(related->product->category.has_value());
  EXPECT_EQ(related->product->category->id, shop.category_id);
  ASSERT_TRUE(related->outlet.has_value());
  EXPECT_EQ(related->outlet->id, shop.outlet_id);
}

// A movement is recorded in the scope's organization, whatever it carries.
TEST_F(InventoryRepositoryTest, MovementIsRecordedInTheScopesOrganization) {
  const Shop shop = SeedShop();
  const util::OrganizationScope other(util::Uuid::NewV4());
  // The movement claims the other organization while the call's scope is the shop's.
  entities::InventoryMovement movement = NewMovement(shop);
  movement.organization_id = other.organization_id();
  ASSERT_TRUE(ledger_->Create(*db_, shop.scope(), movement).ok());
  // Create corrects the caller's object as well, so code that goes on using the movement sees the
  // organization that was stored.
  EXPECT_EQ(movement.organization_id, shop.organization_id);
  const auto stored = ledger_->GetByID(*db_, shop.scope(), movement.id);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  EXPECT_EQ(stored->organization_id, shop.organization_id);
  // The organization the movement first carried must not be able to read it.
  const auto foreign = ledger_->GetByID(*db_, other, movement.id);
  ASSERT_FALSE(foreign.ok());
  EXPECT_TRUE(foreign.error().IsNotFound());
}

// A movement written inside the stock change's transaction goes with it.
TEST_F(InventoryRepositoryTest, MovementInTheCallersTransactionRollsBackWithIt) {
  // Both writes go through the same tx: a stock change and its ledger entry have to be kept or
  // dropped together. Passing *db_ to either of them would let it survive the rollback.
  const Shop shop = SeedShop();
  SeedStock(shop, 10);
  util::Uuid movement_id;
  const util::Status outcome = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    const util::Result<AdjustedStock> adjusted =
        stock_->AdjustQuantity(tx, shop.scope(), shop.outlet_id, shop.product_id, -3);
    if (!adjusted.ok()) return adjusted.error();
    entities::InventoryMovement movement = NewMovement(shop);
    // Stock quantities are whole units while the ledger counts in thousandths, so the numbers are
    // converted: 10 before and 7 after.
    movement.previous_quantity = util::Quantity::FromUnits(adjusted->previous_quantity);
    movement.new_quantity = util::Quantity::FromUnits(adjusted->row.quantity);
    if (util::Status created =
            ledger_->Create(tx, util::OrganizationScope(movement.organization_id), movement);
        !created.ok())
      return created;
    // Kept outside the lambda so that the movement can be looked up once the transaction is over.
    movement_id = movement.id;
    // Both writes have succeeded by now; the returned error alone causes the rollback. Its message
    // is checked below, so that a failure in an earlier step is not mistaken for the intended one.
    return util::Error("rolled back on purpose");
  });
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().message, "rolled back on purpose");
  EXPECT_EQ(StoredQuantity(shop), 10);
  const auto gone = ledger_->GetByID(*db_, shop.scope(), movement_id);
  ASSERT_FALSE(gone.ok());
  EXPECT_TRUE(gone.error().IsNotFound());
}

// For comparisons where the order does not matter; IdsInOrder is for those where it does.
std::set<util::Uuid> Ids(const std::vector<entities::InventoryMovement>& movements) {
  std::set<util::Uuid> ids;
  for (const entities::InventoryMovement& movement : movements) ids.insert(movement.id);
  return ids;
}

// Keeps the order of the answer, so it can be compared with the expected sequence of a page.
std::vector<util::Uuid> IdsInOrder(const std::vector<entities::InventoryMovement>& movements) {
  std::vector<util::Uuid> ids;
  for (const entities::InventoryMovement& movement : movements) ids.push_back(movement.id);
  return ids;
}

// The five movements differ so that each filter has something to keep and something to drop. Every
// case is run through List and through Count, which must agree on the number.
TEST_F(InventoryRepositoryTest, ListFiltersCombineAndCountAgrees) {
  const Shop shop = SeedShop("Cola Zero");
  const util::Uuid other_outlet = AddOutlet(shop.organization_id);
  const util::Uuid water = AddProduct(shop, "Water " + UniqueSuffix());
  const auto [order_id, payment_id] = SeedOrderAndPayment(shop);

  // The one movement that names an order, a payment and a reference to it; the order, payment and
  // reference type cases expect just this one.
  entities::InventoryMovement sale = NewMovement(shop);
  sale.order_id = order_id;
  sale.payment_id = payment_id;
  sale.reference_type = std::string(entities::kMovementReferencePayment);
  sale.reference_id = payment_id;
  const util::Uuid sale_id = Record(sale, At("2026-03-05T10:00:00Z"));
  entities::InventoryMovement refund = NewMovement(shop);
  refund.movement_type = std::string(entities::kMovementRefund);
  refund.reference_type = std::string(entities::kMovementReferenceRefund);
  refund.quantity = util::Quantity::FromThousandths(1000);
  // The refund is of the same product but at the other outlet, which separates the outlet filter
  // from a search for the product.
  refund.outlet_id = other_outlet;
  const util::Uuid refund_id = Record(refund, At("2026-03-05T10:00:01Z"));
  entities::InventoryMovement spilled = NewMovement(shop);
  spilled.item_id = water;
  // The product is water but the reason names cola, so a search for "cola" finds this movement
  // only through its reason, and a search for "water" only through its product's name.
  spilled.reason = "Spilled COLA on it";
  const util::Uuid spilled_id = Record(spilled, At("2026-03-05T10:00:02Z"));
  entities::InventoryMovement plain_water = NewMovement(shop);
  plain_water.item_id = water;
  const util::Uuid plain_water_id = Record(plain_water, At("2026-03-05T10:00:03Z"));
  // Another organization's movement of a product named alike.
  const Shop stranger = SeedShop("Cola Zero");
  // Matches a search for "cola" and has the same user as the others, yet may appear in its own
  // organization's list only.
  const util::Uuid foreign_id = Record(NewMovement(stranger), At("2026-03-05T10:00:04Z"));

  const util::OrganizationScope org = shop.scope();
  struct Case {
    Case(const char* l, util::OrganizationScope s, InventoryMovementFilter f,
         std::set<util::Uuid> w)
        : label(l), scope(s), filter(std::move(f)), want(std::move(w)) {}
    const char* label;
    util::OrganizationScope scope;
    InventoryMovementFilter filter;
    std::set<util::Uuid> want;
  };
  // Fields not named in a filter keep their defaults and do not restrict anything, as the empty
  // filter of the first case shows. Named fields must all hold: "cola" alone finds three
  // movements, and with the shop's outlet the refund drops out. Movement types are matched with
  // their case, the search text without regard to it.
  const std::vector<Case> cases = {
      {"organization", org, {}, {sale_id, refund_id, spilled_id, plain_water_id}},
      {"outlet", org, {.outlet_id = other_outlet}, {refund_id}},
      {"item", org, {.item_id = water}, {spilled_id, plain_water_id}},
      {"order", org, {.order_id = order_id}, {sale_id}},
      {"payment", org, {.payment_id = payment_id}, {sale_id}},
      {"user", org, {.user_id = user_id_}, {sale_id, refund_id, spilled_id, plain_water_id}},
      {"movement type", org, {.movement_type = "refund"}, {refund_id}},
      {"movement type matches exactly", org, {.movement_type = "Sale"}, {}},
      {"reference type", org, {.reference_type = "payment"}, {sale_id}},
      {"search in product name or reason, any case",
       org,
       {.search = "cola"},
       {sale_id, refund_id, spilled_id}},
      {"search and outlet",
       org,
       {.outlet_id = shop.outlet_id, .search = "COLA"},
       {sale_id, spilled_id}},
      {"search and type",
       org,
       {.movement_type = "sale", .search = "water"},
       {spilled_id, plain_water_id}},
      {"search matching nothing", org, {.search = "no such text"}, {}},
      {"other organization", stranger.scope(), {}, {foreign_id}},
      {"other organization's outlet through own organization",
       org,
       {.outlet_id = stranger.outlet_id},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The limit of 10 is above the largest expected set, so a page holds the full answer and its
    // total can be compared with the same number.
    const auto page = ledger_->List(*db_, c.scope, c.filter, 10, 0);
    ASSERT_TRUE(page.ok()) << page.error().message;
    EXPECT_EQ(Ids(page->rows), c.want);
    EXPECT_EQ(page->total, static_cast<std::int64_t>(c.want.size()));
    const auto count = ledger_->Count(*db_, c.scope, c.filter);
    ASSERT_TRUE(count.ok()) << count.error().message;
    EXPECT_EQ(*count, static_cast<std::int64_t>(c.want.size()));
  }

  // The page carries each movement's product with its category, and its outlet.
  const auto page = ledger_->List(*db_, org, {.order_id = order_id}, 10, 0);
  ASSERT_TRUE(page.ok()) << page.error().message;
  // Must hold before rows[0] is used below.
  ASSERT_EQ(page->rows.size(), 1u);
  ASSERT_TRUE(page->rows[0].product.has_value());
  EXPECT_EQ(page->rows[0].product->name, shop.product_name);
  ASSERT_TRUE(page->rows[0].product->category.has_value());
  ASSERT_TRUE(page->rows[0].outlet.has_value());
  EXPECT_EQ(page->rows[0].outlet->id, shop.outlet_id);
}

// Both bounds include their own instant; a calendar date is midnight UTC, and
// an RFC 3339 time with an offset is the same instant in UTC.
TEST_F(InventoryRepositoryTest, ListDateBoundsAreInclusive) {
  const Shop shop = SeedShop();
  // The movements around midnight are one microsecond apart, the smallest step PostgreSQL keeps,
  // so a bound that is off by the least possible amount changes the answer.
  const util::Uuid before_midnight = Record(NewMovement(shop), At("2026-03-04T23:59:59.999999Z"));
  const util::Uuid midnight = Record(NewMovement(shop), At("2026-03-05T00:00:00Z"));
  const util::Uuid after_midnight = Record(NewMovement(shop), At("2026-03-05T00:00:00.000001Z"));
  const util::Uuid noon = Record(NewMovement(shop), At("2026-03-05T12:00:00Z"));
  const util::OrganizationScope org = shop.scope();

  struct Case {
    Case(const char* l, util::OrganizationScope s, InventoryMovementFilter f,
         std::set<util::Uuid> w)
        : label(l), scope(s), filter(std::move(f)), want(std::move(w)) {}
    const char* label;
    util::OrganizationScope scope;
    InventoryMovementFilter filter;
    std::set<util::Uuid> want;
  };
  // A date stands for its first instant, not for the whole day: "to" 2026-03-05 takes the movement
  // at midnight but not the one a microsecond later or the one at noon. In the offset case 05:30
  // at +05:30 is 00:00 UTC, and 07:00:00.000001 at +07:00 is one microsecond after it.
  const std::vector<Case> cases = {
      {"from a date", org, {.date_from = Day("2026-03-05")}, {midnight, after_midnight, noon}},
      {"to a date", org, {.date_to = Day("2026-03-05")}, {before_midnight, midnight}},
      {"from and to one date",
       org,
       {.date_from = Day("2026-03-05"), .date_to = Day("2026-03-05")},
       {midnight}},
      {"from and to one instant",
       org,
       {.date_from = At("2026-03-05T00:00:00.000001Z"),
        .date_to = At("2026-03-05T00:00:00.000001Z")},
       {after_midnight}},
      {"RFC 3339 range",
       org,
       {.date_from = At("2026-03-05T00:00:00.000001Z"), .date_to = At("2026-03-05T12:00:00Z")},
       {after_midnight, noon}},
      {"RFC 3339 with an offset",
       org,
       {.date_from = At("2026-03-05T05:30:00+05:30"),
        .date_to = At("2026-03-05T07:00:00.000001+07:00")},
       {midnight, after_midnight}},
      {"empty range", org, {.date_from = Day("2026-03-06")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto page = ledger_->List(*db_, c.scope, c.filter, 10, 0);
    ASSERT_TRUE(page.ok()) << page.error().message;
    EXPECT_EQ(Ids(page->rows), c.want);
    const auto count = ledger_->Count(*db_, c.scope, c.filter);
    ASSERT_TRUE(count.ok()) << count.error().message;
    EXPECT_EQ(*count, static_cast<std::int64_t>(c.want.size()));
  }
}

// Every read of several movements answers the newest first; movements of one
// instant keep one order, so pages neither skip nor repeat a row.
TEST_F(InventoryRepositoryTest, ReadsAnswerNewestFirst) {
  const Shop shop = SeedShop();
  const auto [order_id, payment_id] = SeedOrderAndPayment(shop);
  entities::InventoryMovement sale = NewMovement(shop);
  sale.order_id = order_id;
  sale.payment_id = payment_id;
  sale.reference_type = std::string(entities::kMovementReferencePayment);
  sale.reference_id = payment_id;
  // Recorded in an order that is neither rising nor falling in time, so answering in the order of
  // insertion, or its reverse, cannot pass.
  const util::Uuid oldest = Record(sale, At("2026-03-05T09:00:00Z"));
  const util::Uuid newest = Record(sale, At("2026-03-05T11:00:00Z"));
  util::Uuid tie_a = Record(sale, At("2026-03-05T10:00:00Z"));
  util::Uuid tie_b = Record(sale, At("2026-03-05T10:00:00Z"));
  // The two movements of one instant get random ids, so the names are swapped if needed to make
  // tie_b the greater. Among equal times the greater id is expected first.
  if (tie_b < tie_a) std::swap(tie_a, tie_b);
  const std::vector<util::Uuid> want = {newest, tie_b, tie_a, oldest};
  const util::OrganizationScope org = shop.scope();

  // Takes the read as a callable and unwraps it. A failed read is reported here and gives an empty
  // list, which then also differs from the expected order.
  auto listed = [&](auto read) -> std::vector<entities::InventoryMovement> {
    const auto rows = read();
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    return rows.ok() ? *rows : std::vector<entities::InventoryMovement>{};
  };
  const std::vector<std::pair<const char*, std::vector<entities::InventoryMovement>>> reads = {
      {"by order", listed([&] { return ledger_->GetByOrderID(*db_, org, order_id); })},
      {"by payment", listed([&] { return ledger_->GetByPaymentID(*db_, org, payment_id); })},
      {"by reference",
       listed([&] { return ledger_->GetByReference(*db_, org, "payment", payment_id); })},
  };
  // Three ways to reach the same four movements; each must give the same order and bring the
  // product with its category.
  for (const auto& [label, rows] : reads) {
    SCOPED_TRACE(label);
    EXPECT_EQ(IdsInOrder(rows), want);
    for (const entities::InventoryMovement& movement : rows) {
      ASSERT_TRUE(movement.product.has_value());
      EXPECT_EQ(movement.product->id, shop.product_id);
      ASSERT_TRUE(movement.product->category.has_value());
    }
  }
  // The payment's id under another reference type: type and id have to match together, and no
  // match is an empty success.
  const auto none = ledger_->GetByReference(*db_, org, "refund", payment_id);
  ASSERT_TRUE(none.ok()) << none.error().message;
  EXPECT_TRUE(none->empty());

  std::vector<util::Uuid> paged;
  // With pages of two the cut falls between the two movements of the same instant: newest and
  // tie_b, then tie_a and oldest. Without a fixed order among equal times one of them could come
  // twice and the other not at all.
  for (const std::int64_t offset : {0, 2}) {
    const auto list = ledger_->List(*db_, org, {}, 2, offset);
    ASSERT_TRUE(list.ok()) << list.error().message;
    EXPECT_EQ(list->total, 4);
    for (const util::Uuid& id : IdsInOrder(list->rows)) paged.push_back(id);
    const auto by_product =
        ledger_->GetByProductAndOutlet(*db_, org, shop.product_id, shop.outlet_id, 2, offset);
    ASSERT_TRUE(by_product.ok()) << by_product.error().message;
    // The total counts the matching movements and not the rows on the page, so it is 4 on both
    // pages.
    EXPECT_EQ(by_product->total, 4);
    EXPECT_EQ(IdsInOrder(by_product->rows),
              std::vector<util::Uuid>(want.begin() + offset, want.begin() + offset + 2));
  }
  EXPECT_EQ(paged, want);
}

// Another organization's ids read as unknown: single reads are not found,
// lists are empty.
TEST_F(InventoryRepositoryTest, AnotherOrganizationsMovementsAreNotFound) {
  // The movement has an order, a payment and a reference, so that each read by one of these would
  // find it in its own organization.
  const Shop shop = SeedShop();
  const auto [order_id, payment_id] = SeedOrderAndPayment(shop);
  entities::InventoryMovement sale = NewMovement(shop);
  sale.order_id = order_id;
  sale.payment_id = payment_id;
  sale.reference_type = std::string(entities::kMovementReferencePayment);
  sale.reference_id = payment_id;
  const util::Uuid id = Record(sale, At("2026-03-05T10:00:00Z"));
  const util::OrganizationScope stranger(util::Uuid::NewV4());

  // A list read by a stranger must succeed and be empty; an answer with rows is turned into an
  // error so that the helper reports it.
  auto empty = [](const auto& rows) -> util::Status {
    if (!rows.ok()) return rows.error();
    if (!rows->empty()) return util::Error("answered rows");
    return util::Ok();
  };
  // For pages the total must be zero as well, since a count above zero would tell the stranger
  // that movements exist even with no rows shown.
  auto empty_page = [](const auto& page) -> util::Status {
    if (!page.ok()) return page.error();
    if (!page->rows.empty() || page->total != 0) return util::Error("answered rows");
    return util::Ok();
  };
  testsupport::ExpectAnsweredAsUnknown(
      {
          {"GetByID", [&] { return testsupport::StatusOf(ledger_->GetByID(*db_, stranger, id)); }},
          {"GetWithRelations",
           [&] { return testsupport::StatusOf(ledger_->GetWithRelations(*db_, stranger, id)); }},
          {"GetByOrderID", [&] { return empty(ledger_->GetByOrderID(*db_, stranger, order_id)); },
           false},
          {"GetByPaymentID",
           [&] { return empty(ledger_->GetByPaymentID(*db_, stranger, payment_id)); }, false},
          {"GetByReference",
           [&] { return empty(ledger_->GetByReference(*db_, stranger, "payment", payment_id)); },
           false},
          {"GetByProductAndOutlet",
           [&] {
             return empty_page(ledger_->GetByProductAndOutlet(*db_, stranger, shop.product_id,
                                                              shop.outlet_id, 10, 0));
           },
           false},
          {"List by outlet",
           [&] {
             return empty_page(ledger_->List(*db_, stranger, {.outlet_id = shop.outlet_id}, 10, 0));
           },
           false},
          {"Count by item",
           [&]() -> util::Status {
             const auto count = ledger_->Count(*db_, stranger, {.item_id = shop.product_id});
             if (!count.ok()) return count.error();
             return *count == 0 ? util::Ok() : util::Error("counted rows");
           },
           false},
      },
      util::kRecordNotFound, [&] {
        // The movement is still readable in its own organization, so the refusals above come from
        // the scope and not from a row that is missing.
        const auto own = ledger_->GetByID(*db_, shop.scope(), id);
        EXPECT_TRUE(own.ok()) << own.error().message;
      });
}

// The reads that show a movement's order and payment load them with one
// statement each, whatever the number of movements; a movement naming none,
// or naming another organization's, shows none.
TEST_F(InventoryRepositoryTest, MovementReadsLoadTheOrderAndPaymentTheyName) {
  // Records the given number of sales, each with an order and payment of its own, and one earlier
  // adjustment that names neither. The second of each sale is written as one digit, so sales must
  // not exceed 10.
  const auto seed = [&](const Shop& shop, int sales) {
    std::vector<std::pair<util::Uuid, util::Uuid>> named;
    for (int i = 0; i < sales; ++i) {
      named.push_back(SeedOrderAndPayment(shop));
      entities::InventoryMovement sale = NewMovement(shop);
      sale.order_id = named.back().first;
      sale.payment_id = named.back().second;
      Record(sale, At("2026-03-05T10:00:0" + std::to_string(i) + "Z"));
    }
    entities::InventoryMovement adjustment = NewMovement(shop);
    adjustment.movement_type = std::string(entities::kMovementAdjustment);
    Record(adjustment, At("2026-03-05T09:00:00Z"));
    return named;
  };
  // Each read answers its movements; counts its statements.
  const auto statements = [&](const Shop& shop, const auto& read) {
    // Wraps db_ and counts what the read sends through it. The loop below looks only at rows
    // already loaded and adds nothing to the count.
    testsupport::CountingExecutor counting(*db_);
    const std::vector<entities::InventoryMovement> movements = read(counting, shop);
    for (const entities::InventoryMovement& movement : movements) {
      SCOPED_TRACE(movement.movement_type);
      // Order and payment must be loaded exactly where the movement names one. This covers the
      // sales, which name both, and the adjustment, which names neither.
      EXPECT_EQ(movement.order.has_value(), movement.order_id.has_value());
      EXPECT_EQ(movement.payment.has_value(), movement.payment_id.has_value());
      if (movement.order.has_value()) {
        EXPECT_EQ(movement.order->id, *movement.order_id);
      }
      if (movement.payment.has_value()) {
        EXPECT_EQ(movement.payment->id, *movement.payment_id);
        // Each payment must sit with its own order: when rows are loaded together and matched up
        // afterwards, a mix-up between movements would show here.
        EXPECT_EQ(movement.payment->order_id, *movement.order_id);
      }
    }
    return counting.statements();
  };
  const auto list = [&](db::Executor& executor, const Shop& shop) {
    // A limit of 100 is well above the at most eight movements of a shop, so the page holds them
    // all and the statement count is that of the whole read.
    const auto page = ledger_->List(executor, shop.scope(), {}, 100, 0);
    EXPECT_TRUE(page.ok()) << page.error().message;
    return page.ok() ? page->rows : std::vector<entities::InventoryMovement>{};
  };
  const auto by_product = [&](db::Executor& executor, const Shop& shop) {
    const auto page = ledger_->GetByProductAndOutlet(executor, shop.scope(), shop.product_id,
                                                     shop.outlet_id, 100, 0);
    EXPECT_TRUE(page.ok()) << page.error().message;
    return page.ok() ? page->rows : std::vector<entities::InventoryMovement>{};
  };

  // Two movements against eight. Loading orders or payments row by row would cost the larger shop
  // more statements; equal counts show that the number of statements does not grow with the rows.
  // The counts are compared with each other and not with a fixed number, so adding a relation does
  // not break the test.
  const Shop small = SeedShop();
  seed(small, 1);
  const Shop large = SeedShop();
  seed(large, 7);
  EXPECT_EQ(statements(large, list), statements(small, list));
  EXPECT_EQ(statements(large, by_product), statements(small, by_product));
  // Filtered to sales because the adjustment names no order; this picks a movement that must bring
  // both relations through GetWithRelations.
  const auto one = ledger_->List(*db_, large.scope(), {.movement_type = "sale"}, 1, 0);
  ASSERT_TRUE(one.ok() && one->rows.size() == 1);
  const auto related = ledger_->GetWithRelations(*db_, large.scope(), one->rows[0].id);
  ASSERT_TRUE(related.ok()) << related.error().message;
  ASSERT_TRUE(related->order.has_value() && related->payment.has_value());
  EXPECT_EQ(related->order->id, one->rows[0].order_id);
  EXPECT_EQ(related->payment->id, one->rows[0].payment_id);

  // A movement of the shop that names another organization's order and
  // payment loads neither.
  const Shop other = SeedShop();
  const auto [foreign_order, foreign_payment] = SeedOrderAndPayment(other);
  entities::InventoryMovement stray = NewMovement(small);
  stray.order_id = foreign_order;
  stray.payment_id = foreign_payment;
  // The movement itself is accepted and readable in the small shop's scope; just the foreign order
  // and payment are left out when the relations are loaded.
  const util::Uuid stray_id = Record(stray, At("2026-03-06T10:00:00Z"));
  const auto loaded = ledger_->GetWithRelations(*db_, small.scope(), stray_id);
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  EXPECT_FALSE(loaded->order.has_value());
  EXPECT_FALSE(loaded->payment.has_value());
}

// Compares the stock columns, not the relations, because reads differ in which relations they
// load.
void ExpectSameRow(const entities::Inventory& got, const entities::Inventory& want) {
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.outlet_id, want.outlet_id);
  EXPECT_EQ(got.product_id, want.product_id);
  EXPECT_EQ(got.quantity, want.quantity);
  EXPECT_EQ(got.reorder_level, want.reorder_level);
  EXPECT_EQ(got.updated_at, want.updated_at);
}

// The stock row counterpart of the overload above, for comparing the order and the number of rows
// in a page.
std::vector<util::Uuid> IdsInOrder(const std::vector<entities::Inventory>& rows) {
  std::vector<util::Uuid> ids;
  for (const entities::Inventory& row : rows) ids.push_back(row.id);
  return ids;
}

TEST_F(InventoryRepositoryTest, CreatedRowReadsBackWithItsProductAndOutlet) {
  const Shop shop = SeedShop();
  // Six fraction digits again, so the time has to come back from the database without being
  // rounded.
  clock_->Set(At("2026-03-05T11:12:13.456789Z"));
  entities::Inventory row = NewRow(shop.outlet_id, shop.product_id, 7, 3);

  const util::Status created = stock_->Create(*db_, shop.scope(), row);

  ASSERT_TRUE(created.ok()) << created.error().message;
  // Create writes the new id and the clock's time into the caller's row, which is why the row can
  // be used below as the expected value for each read.
  EXPECT_FALSE(row.id.IsNil());
  EXPECT_EQ(row.updated_at, clock_->Now());
  const auto read = stock_->GetByID(*db_, shop.scope(), row.id);
  ASSERT_TRUE(read.ok()) << read.error().message;
  ExpectSameRow(*read, row);
  // GetByID brings neither relation, so code that needs the product or the outlet has to use
  // GetWithRelations.
  EXPECT_FALSE(read->product.has_value());
  EXPECT_FALSE(read->outlet.has_value());

  // Run in a transaction because a row lock lasts only until its transaction ends. What it answers
  // must be the same as a plain read.
  const auto locked =
      db_->InTransaction([&](db::Executor& tx) -> util::Result<entities::Inventory> {
        return stock_->GetByIDForUpdate(tx, shop.scope(), row.id);
      });
  ASSERT_TRUE(locked.ok()) << locked.error().message;
  ExpectSameRow(*locked, row);

  const auto related = stock_->GetWithRelations(*db_, shop.scope(), row.id);
  ASSERT_TRUE(related.ok()) << related.error().message;
  ExpectSameRow(*related, row);
  ASSERT_TRUE(related->product.has_value());
  EXPECT_EQ(related->product->id, shop.product_id);
  EXPECT_EQ(related->product->name, shop.product_name);
  ASSERT_TRUE(related->product->category.has_value());
  EXPECT_EQ(related->product->category->id, shop.category_id);
  ASSERT_TRUE(related->outlet.has_value());
  EXPECT_EQ(related->outlet->id, shop.outlet_id);
  EXPECT_EQ(related->outlet->organization_id, shop.organization_id);
  EXPECT_FALSE(related->outlet->name.empty());

  // An id given by the caller is kept.
  entities::Inventory named = NewRow(AddOutlet(shop.organization_id), shop.product_id, 0, 0);
  // Kept apart from the row, so that a Create which replaced the id would be noticed. The row is
  // for a new outlet because the shop's own pair already has one.
  const util::Uuid given = util::Uuid::NewV4();
  named.id = given;
  ASSERT_TRUE(stock_->Create(*db_, shop.scope(), named).ok());
  EXPECT_EQ(named.id, given);
  EXPECT_TRUE(stock_->GetByID(*db_, shop.scope(), given).ok());
}

TEST_F(InventoryRepositoryTest, ASecondRowForOneOutletAndProductIsAUniqueViolation) {
  const Shop shop = SeedShop();
  entities::Inventory first = NewRow(shop.outlet_id, shop.product_id, 5, 1);
  ASSERT_TRUE(stock_->Create(*db_, shop.scope(), first).ok());
  const std::vector<std::string> stored = StoredStock(shop);
  const util::Uuid other_outlet = AddOutlet(shop.organization_id);

  // Other numbers than the first row, so that an overwrite in place of a refusal would change the
  // stored snapshot.
  entities::Inventory second = NewRow(shop.outlet_id, shop.product_id, 9, 2);
  const util::Status duplicate = stock_->Create(*db_, shop.scope(), second);
  // The first row is valid and the second collides with the stored one. The valid row must not be
  // left behind, which the check of the other outlet at the end confirms.
  std::vector<entities::Inventory> rows = {NewRow(other_outlet, shop.product_id, 1, 1),
                                           NewRow(shop.outlet_id, shop.product_id, 1, 1)};
  const util::Status bulk_duplicate = CreateInTransaction(shop.scope(), rows);

  // Single and bulk creation must report the same kind of error, so callers can handle a duplicate
  // one way.
  for (const util::Status& status : {duplicate, bulk_duplicate}) {
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.error().IsUniqueViolation()) << status.error().message;
  }
  EXPECT_EQ(StoredStock(shop), stored);
  EXPECT_TRUE(StoredStock(other_outlet, shop.product_id).empty());
}

// Another organization's (or an unknown) id, outlet or product: not found,
// and nothing changes, nothing is created.
TEST_F(InventoryRepositoryTest, AnotherOrganizationsStockRowsAreNotFoundAndNotChanged) {
  const Shop shop = SeedShop();
  const util::Uuid id = SeedStock(shop.outlet_id, shop.product_id, 8, 2);
  // An outlet of the shop that has no row for the product. Creating there is possible as far as
  // uniqueness goes, so the refusals below can come only from the organization check.
  const util::Uuid spare_outlet = AddOutlet(shop.organization_id);
  const Shop elsewhere = SeedShop();
  SeedStock(elsewhere, 4);
  // Both organizations' rows are recorded, since a mistaken update or delete could hit either
  // side.
  const std::vector<std::string> stored = StoredStock(shop);
  const std::vector<std::string> stored_elsewhere = StoredStock(elsewhere);
  const util::OrganizationScope stranger(util::Uuid::NewV4());
  const util::OrganizationScope org = shop.scope();

  auto create = [&](const util::OrganizationScope& scope, const util::Uuid& outlet_id,
                    const util::Uuid& product_id) {
    entities::Inventory row = NewRow(outlet_id, product_id, 3, 1);
    return stock_->Create(*db_, scope, row);
  };
  auto bulk_create = [&](const util::OrganizationScope& scope,
                         std::vector<entities::Inventory> rows) {
    return CreateInTransaction(scope, rows);
  };
  // The row names the shop's real outlet and product and differs only in the id and in the value
  // 99, so a wrongly accepted update is plainly visible in the stored row.
  auto update = [&](const util::OrganizationScope& scope, const util::Uuid& row_id) {
    entities::Inventory row = NewRow(shop.outlet_id, shop.product_id, 99, 99);
    row.id = row_id;
    return stock_->Update(*db_, scope, row);
  };
  // The lock is asked for inside a transaction of its own, which ends before the next case runs.
  auto for_update = [&](const util::OrganizationScope& scope) {
    return testsupport::StatusOf(
        db_->InTransaction([&](db::Executor& tx) -> util::Result<entities::Inventory> {
          return stock_->GetByIDForUpdate(tx, scope, id);
        }));
  };
  // Lists answer a stranger with an empty success, so rows in the answer are turned into an error
  // here.
  auto none = [](const util::Result<std::vector<entities::Inventory>>& rows) -> util::Status {
    if (!rows.ok()) return rows.error();
    return rows->empty() ? util::Ok() : util::Error("answered rows");
  };
  // An id of another organization and an id that does not exist must give the same answer, so a
  // caller cannot learn from it which ids are in use. The two list reads at the end carry false
  // because they succeed with nothing.
  testsupport::ExpectAnsweredAsUnknown(
      {
          {"Create as a stranger", [&] { return create(stranger, spare_outlet, shop.product_id); }},
          {"Create with another organization's product",
           [&] { return create(org, spare_outlet, elsewhere.product_id); }},
          {"Create at another organization's outlet",
           [&] { return create(org, elsewhere.outlet_id, shop.product_id); }},
          {"BulkCreate as a stranger",
           [&] { return bulk_create(stranger, {NewRow(spare_outlet, shop.product_id, 1, 1)}); }},
          {"BulkCreate with one foreign product",
           [&] {
             // The first row alone would be accepted; the foreign product in the second must undo
             // it too, which the check of the spare outlet verifies.
             return bulk_create(org, {NewRow(spare_outlet, shop.product_id, 1, 1),
                                      NewRow(spare_outlet, elsewhere.product_id, 1, 1)});
           }},
          {"GetByID as a stranger",
           [&] { return testsupport::StatusOf(stock_->GetByID(*db_, stranger, id)); }},
          {"GetByID as another organization",
           [&] { return testsupport::StatusOf(stock_->GetByID(*db_, elsewhere.scope(), id)); }},
          {"GetByID of an unknown id",
           [&] { return testsupport::StatusOf(stock_->GetByID(*db_, org, util::Uuid::NewV4())); }},
          {"GetByIDForUpdate as a stranger", [&] { return for_update(stranger); }},
          {"GetByIDForUpdate as another organization",
           [&] { return for_update(elsewhere.scope()); }},
          {"GetWithRelations as a stranger",
           [&] { return testsupport::StatusOf(stock_->GetWithRelations(*db_, stranger, id)); }},
          {"Update as a stranger", [&] { return update(stranger, id); }},
          {"Update as another organization", [&] { return update(elsewhere.scope(), id); }},
          {"Update of an unknown id", [&] { return update(org, util::Uuid::NewV4()); }},
          {"UpdateReorderLevel as a stranger",
           [&] { return stock_->UpdateReorderLevel(*db_, stranger, id, 50); }},
          {"UpdateReorderLevel of an unknown id",
           [&] { return stock_->UpdateReorderLevel(*db_, org, util::Uuid::NewV4(), 50); }},
          {"Delete as a stranger", [&] { return stock_->Delete(*db_, stranger, id); }},
          {"Delete as another organization",
           [&] { return stock_->Delete(*db_, elsewhere.scope(), id); }},
          {"Delete of an unknown id",
           [&] { return stock_->Delete(*db_, org, util::Uuid::NewV4()); }},
          {"GetByOutlet as a stranger",
           [&] { return none(stock_->GetByOutlet(*db_, stranger, shop.outlet_id)); }, false},
          {"GetByProduct as a stranger",
           [&] { return none(stock_->GetByProduct(*db_, stranger, shop.product_id)); }, false},
      },
      util::kRecordNotFound, [&] {
        // Run against the tables: both recorded rows are unchanged and none of the pairs tried by
        // the create cases has come into being.
        EXPECT_EQ(StoredStock(shop), stored);
        EXPECT_EQ(StoredStock(elsewhere), stored_elsewhere);
        EXPECT_TRUE(StoredStock(spare_outlet, shop.product_id).empty());
        EXPECT_TRUE(StoredStock(spare_outlet, elsewhere.product_id).empty());
        EXPECT_TRUE(StoredStock(elsewhere.outlet_id, shop.product_id).empty());
      });
}

// More rows than one statement takes all land as given.
TEST_F(InventoryRepositoryTest, BulkCreateInsertsEveryRow) {
  const Shop shop = SeedShop();
  // Five outlets times fifty products make 250 rows.
  std::vector<entities::Inventory> rows = Grid(shop, 5, 50);
  std::vector<util::Uuid> given;
  // Every third row, at 0, 3, 6 and so on to 249, brings its own id and the rest leave it to the
  // repository, so given and generated ids are mixed within one call.
  for (std::size_t i = 0; i < rows.size(); i += 3) {
    rows[i].id = util::Uuid::NewV4();
    given.push_back(rows[i].id);
  }
  clock_->Set(At("2026-03-05T12:00:00.000001Z"));

  const util::Status created = CreateInTransaction(shop.scope(), rows);

  ASSERT_TRUE(created.ok()) << created.error().message;
  ASSERT_EQ(rows.size(), 250u);
  EXPECT_EQ(StoredRowsOf(shop.organization_id), 250);
  // The given ids were collected in steps of three, so row i has its id at position i / 3: row 249
  // at position 83.
  for (std::size_t i = 0; i < rows.size(); i += 3) EXPECT_EQ(rows[i].id, given[i / 3]);
  for (const entities::Inventory& row : rows) {
    EXPECT_EQ(row.updated_at, clock_->Now());
    // Reading by the id now in the vector and comparing the other fields shows that each id went
    // to its own row and was not shifted between rows.
    const auto read = stock_->GetByID(*db_, shop.scope(), row.id);
    ASSERT_TRUE(read.ok()) << read.error().message;
    ExpectSameRow(*read, row);
  }
  // An empty list is a success that writes nothing, so callers need not check for it first.
  std::vector<entities::Inventory> none;
  EXPECT_TRUE(CreateInTransaction(shop.scope(), none).ok());
}

// One row of another organization's outlet or product, in any batch, leaves
// none of the call's rows once its transaction rolls back.
TEST_F(InventoryRepositoryTest, BulkCreateWithOneForeignRowLeavesNone) {
  const Shop elsewhere = SeedShop();
  struct Case {
    const char* label;
    // How many rows of the grid the call gets; foreign_at is an index into these and must be below
    // it.
    std::size_t rows;
    std::size_t foreign_at;
    bool foreign_outlet;  // else the product
  };
  // The positions sit on the edges of batches of 100: index 99 ends the first, 100 starts the
  // second, and 249 ends the third, which holds just 50 rows. In the later cases whole batches
  // have been inserted before the foreign row is met, so they are gone afterwards only if the
  // transaction rolls back.
  const std::vector<Case> cases = {
      {"foreign product, first row of the only batch", 50, 0, false},
      {"foreign outlet, last row of the first batch", 150, 99, true},
      {"foreign product, first row of the second batch", 150, 100, false},
      {"foreign outlet, last row of the third batch", 250, 249, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new shop per case, so the count of zero below cannot be disturbed by the case before it.
    const Shop shop = SeedShop();
    std::vector<entities::Inventory> rows = Grid(shop, 5, 50);
    rows.resize(c.rows);
    // Only one side of the pair is exchanged; the other still belongs to the shop, so the outlet
    // and the product are each shown to be checked on their own.
    if (c.foreign_outlet) {
      rows[c.foreign_at].outlet_id = elsewhere.outlet_id;
    } else {
      rows[c.foreign_at].product_id = elsewhere.product_id;
    }

    const util::Status created = CreateInTransaction(shop.scope(), rows);

    ASSERT_FALSE(created.ok());
    EXPECT_TRUE(created.error().IsNotFound()) << created.error().message;
    EXPECT_EQ(StoredRowsOf(shop.organization_id), 0);
    // Rows are counted by their outlet's organization, so one written at the foreign outlet would
    // appear here and not in the shop's count.
    EXPECT_EQ(StoredRowsOf(elsewhere.organization_id), 0);
  }
}

// Five rows over two outlets, three products and two categories, plus one of another organization.
// The row ids are named outlet first, then product, which makes the expected sets readable in the
// cases below.
TEST_F(InventoryRepositoryTest, StockListFiltersPagesAndCountAgrees) {
  const Shop shop = SeedShop("Cola Zero");
  const util::OrganizationScope org = shop.scope();
  const util::Uuid outlet_a = shop.outlet_id;
  const util::Uuid outlet_b = AddOutlet(org.organization_id());
  // A copy of the shop that differs only in its category, so AddProduct puts the water into the
  // second category of the same organization.
  Shop second_category = shop;
  second_category.category_id =
      Insert("INSERT INTO categories (id, organization_id, name) VALUES ($1, $2, $3)",
             {db::P(org.organization_id()), db::P("Category " + UniqueSuffix())});
  const util::Uuid cola = shop.product_id;
  const util::Uuid water = AddProduct(second_category, "Zero Water " + UniqueSuffix());
  const util::Uuid juice = AddProduct(shop, "Juice " + UniqueSuffix());
  // The SKU prefixes do not occur in the product names, so a search for "h2o" can match through
  // the SKU alone.
  SetSku(cola, "CL-" + UniqueSuffix());
  SetSku(water, "H2O-" + UniqueSuffix());  // juice has no SKU
  // At its level exactly, 5 of 5, which counts as low; the juice with 9 of 1 does not. The last
  // row has no level, so it is at zero without ever being low.
  const util::Uuid a_cola = SeedStock(outlet_a, cola, 5, 5);
  const util::Uuid a_water = SeedStock(outlet_a, water, 0, 2);
  const util::Uuid a_juice = SeedStock(outlet_a, juice, 9, 1);
  const util::Uuid b_cola = SeedStock(outlet_b, cola, 0, 0);
  const util::Uuid b_water = SeedStock(outlet_b, water, 0, std::nullopt);
  // Another organization's row that every filter below would match.
  const Shop stranger = SeedShop("Cola Zero");
  // This product has the searched name and the searched SKU prefix together, and its row is at
  // zero and low, so each search or stock filter would bring it in if the scope did not hold.
  SetSku(stranger.product_id, "H2O-" + UniqueSuffix());
  const util::Uuid foreign = SeedStock(stranger.outlet_id, stranger.product_id, 0, 0);

  struct Case {
    Case(const char* l, util::OrganizationScope s, InventoryFilter f, std::set<util::Uuid> w)
        : label(l), scope(s), filter(std::move(f)), want(std::move(w)) {}
    const char* label;
    util::OrganizationScope scope;
    InventoryFilter filter;
    std::set<util::Uuid> want;
  };
  // The filters narrow each other: "zero" finds four rows in both categories, and with the shop's
  // category only the two of cola remain. The juice case shows that a product without a SKU is
  // still found by its name. A foreign outlet or product in the filter gives an empty list, not an
  // error.
  const std::vector<Case> cases = {
      {"organization", org, {}, {a_cola, a_water, a_juice, b_cola, b_water}},
      {"outlet", org, {.outlet_id = outlet_a}, {a_cola, a_water, a_juice}},
      {"product", org, {.product_id = cola}, {a_cola, b_cola}},
      {"category", org, {.category_id = second_category.category_id}, {a_water, b_water}},
      {"low stock, a NULL level never", org, {.low_stock_only = true}, {a_cola, a_water, b_cola}},
      {"zero stock", org, {.zero_stock_only = true}, {a_water, b_cola, b_water}},
      {"low stock at an outlet", org, {.outlet_id = outlet_b, .low_stock_only = true}, {b_cola}},
      {"search by name, any case", org, {.search = "cOLA"}, {a_cola, b_cola}},
      {"search by SKU, any case", org, {.search = "h2o"}, {a_water, b_water}},
      {"search of a product without SKU", org, {.search = "JUICE"}, {a_juice}},
      {"search in two categories", org, {.search = "zero"}, {a_cola, b_cola, a_water, b_water}},
      {"search and category",
       org,
       {.category_id = shop.category_id, .search = "zero"},
       {a_cola, b_cola}},
      {"search and zero stock", org, {.zero_stock_only = true, .search = "cola"}, {b_cola}},
      {"search matching nothing", org, {.search = "no such text"}, {}},
      {"another organization's outlet through own organization",
       org,
       {.outlet_id = stranger.outlet_id},
       {}},
      {"another organization's product through own organization",
       org,
       {.product_id = stranger.product_id},
       {}},
      {"the other organization", stranger.scope(), {}, {foreign}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto page = stock_->List(*db_, c.scope, c.filter, 10, 0);
    ASSERT_TRUE(page.ok()) << page.error().message;
    const std::vector<util::Uuid> ids = IdsInOrder(page->rows);
    EXPECT_EQ(std::set<util::Uuid>(ids.begin(), ids.end()), c.want);
    // The set above hides repeats, so the number of listed ids is checked as well; a join that
    // multiplies rows would show here.
    EXPECT_EQ(ids.size(), c.want.size()) << "a row listed twice";
    EXPECT_EQ(page->total, static_cast<std::int64_t>(c.want.size()));
    const auto count = stock_->Count(*db_, c.scope, c.filter);
    ASSERT_TRUE(count.ok()) << count.error().message;
    EXPECT_EQ(*count, static_cast<std::int64_t>(c.want.size()));
  }

  // Pages follow outlet, then product order, and carry no relations.
  std::vector<std::pair<util::Uuid, util::Uuid>> paged;
  // Five rows in pages of two: two, two and one. Put together, the pages must give each row once
  // and in order.
  for (const std::int64_t offset : {0, 2, 4}) {
    const auto page = stock_->List(*db_, org, {}, 2, offset);
    ASSERT_TRUE(page.ok()) << page.error().message;
    EXPECT_EQ(page->total, 5);
    EXPECT_EQ(page->rows.size(), offset == 4 ? 1u : 2u);
    for (const entities::Inventory& row : page->rows) {
      paged.emplace_back(row.outlet_id, row.product_id);
      EXPECT_FALSE(row.product.has_value());
      EXPECT_FALSE(row.outlet.has_value());
    }
  }
  std::vector<std::pair<util::Uuid, util::Uuid>> ordered = {
      {outlet_a, cola}, {outlet_a, water}, {outlet_a, juice}, {outlet_b, cola}, {outlet_b, water}};
  // The expected order is that of the ids, outlet first and product second, not that of names or
  // of creation. It is sorted here because the ids are random; the test relies on Uuid comparing
  // in C++ the way the database orders its uuid columns.
  std::sort(ordered.begin(), ordered.end());
  EXPECT_EQ(paged, ordered);
  // An offset beyond the last row gives an empty page that still carries the total of 5, so a
  // caller can tell "past the end" from "nothing matches".
  const auto past_end = stock_->List(*db_, org, {}, 2, 6);
  ASSERT_TRUE(past_end.ok()) << past_end.error().message;
  EXPECT_TRUE(past_end->rows.empty());
  EXPECT_EQ(past_end->total, 5);
}

// By outlet: its rows with products, in product order. By product: its rows
// at the organization's outlets with outlets, in outlet order.
TEST_F(InventoryRepositoryTest, RowsOfAnOutletOrOfAProductComeInOrderWithRelations) {
  const Shop shop = SeedShop();
  const util::OrganizationScope org = shop.scope();
  const util::Uuid outlet_b = AddOutlet(org.organization_id());
  const util::Uuid outlet_c = AddOutlet(org.organization_id());
  // The products are collected here in the order of creation and sorted by id later, once the rows
  // are seeded.
  std::vector<util::Uuid> products = {shop.product_id, AddProduct(shop, "Second " + UniqueSuffix()),
                                      AddProduct(shop, "Third " + UniqueSuffix())};
  for (const util::Uuid& product_id : products) SeedStock(shop.outlet_id, product_id, 1, 0);
  SeedStock(outlet_b, shop.product_id, 2, 0);
  SeedStock(outlet_c, shop.product_id, 3, 0);
  // A row naming the product at another organization's outlet stays out.
  const Shop elsewhere = SeedShop();
  // Possible only through the direct insert of SeedStock, since the repository refuses such a
  // pair. It shows that the read by product also looks at whose outlet the row belongs to.
  SeedStock(elsewhere.outlet_id, shop.product_id, 4, 0);

  const auto by_outlet = stock_->GetByOutlet(*db_, org, shop.outlet_id);
  ASSERT_TRUE(by_outlet.ok()) << by_outlet.error().message;
  // The read answers in product id order; the ids are random, so the expected list has to be
  // sorted before it can be compared.
  std::sort(products.begin(), products.end());
  std::vector<util::Uuid> listed_products;
  for (const entities::Inventory& row : *by_outlet) {
    listed_products.push_back(row.product_id);
    EXPECT_EQ(row.outlet_id, shop.outlet_id);
    ASSERT_TRUE(row.product.has_value());
    EXPECT_EQ(row.product->id, row.product_id);
    ASSERT_TRUE(row.product->category.has_value());
    EXPECT_EQ(row.product->category->id, shop.category_id);
    // Each list loads just the side the caller does not already know: products for an outlet,
    // outlets for a product.
    EXPECT_FALSE(row.outlet.has_value());
  }
  EXPECT_EQ(listed_products, products);

  const auto by_product = stock_->GetByProduct(*db_, org, shop.product_id);
  ASSERT_TRUE(by_product.ok()) << by_product.error().message;
  std::vector<util::Uuid> outlets = {shop.outlet_id, outlet_b, outlet_c};
  std::sort(outlets.begin(), outlets.end());
  std::vector<util::Uuid> listed_outlets;
  for (const entities::Inventory& row : *by_product) {
    listed_outlets.push_back(row.outlet_id);
    EXPECT_EQ(row.product_id, shop.product_id);
    ASSERT_TRUE(row.outlet.has_value());
    EXPECT_EQ(row.outlet->id, row.outlet_id);
    EXPECT_EQ(row.outlet->organization_id, org.organization_id());
    EXPECT_FALSE(row.product.has_value());
  }
  EXPECT_EQ(listed_outlets, outlets);

  // An existing outlet without stock gives an empty success.
  const auto empty_outlet = stock_->GetByOutlet(*db_, org, AddOutlet(org.organization_id()));
  ASSERT_TRUE(empty_outlet.ok()) << empty_outlet.error().message;
  EXPECT_TRUE(empty_outlet->empty());
}

// Update writes both fields and the clock's time; the reorder level alone
// leaves the quantity; a deleted row is gone and is not written back.
TEST_F(InventoryRepositoryTest, UpdatesWriteTheirFieldsAndTheClockAndDeleteRemoves) {
  const Shop shop = SeedShop();
  const util::Uuid id = SeedStock(shop.outlet_id, shop.product_id, 4, 1);
  // A second row at the same outlet, recorded as it is stored. It must stay the same through the
  // updates and the delete, which shows that they reach the named row and not the whole outlet.
  const util::Uuid neighbour_product = AddProduct(shop, "Neighbour " + UniqueSuffix());
  SeedStock(shop.outlet_id, neighbour_product, 6, 2);
  const std::vector<std::string> neighbour = StoredStock(shop.outlet_id, neighbour_product);
  const util::OrganizationScope org = shop.scope();

  // Moved on from the fixture's starting time, so an updated_at equal to the clock's can come only
  // from this update.
  clock_->Set(At("2026-03-06T08:00:00.000042Z"));
  util::Result<entities::Inventory> row = stock_->GetByID(*db_, org, id);
  ASSERT_TRUE(row.ok()) << row.error().message;
  row->quantity = 12;
  row->reorder_level = 6;
  ASSERT_TRUE(stock_->Update(*db_, org, *row).ok());
  // Update stamps the caller's row too, which lets the row serve as the expected value for the
  // read that follows.
  EXPECT_EQ(row->updated_at, clock_->Now());
  auto stored = stock_->GetByID(*db_, org, id);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  ExpectSameRow(*stored, *row);
  EXPECT_EQ(stored->quantity, 12);
  EXPECT_EQ(stored->reorder_level, 6);

  // Another step of the clock: changing the level alone must also renew updated_at.
  clock_->Set(At("2026-03-07T09:30:00Z"));
  ASSERT_TRUE(stock_->UpdateReorderLevel(*db_, org, id, 9).ok());
  // UpdateReorderLevel answers just a status, so the row has to be read again to see its effect.
  // The quantity of 12 must be the one the update before it wrote.
  stored = stock_->GetByID(*db_, org, id);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  EXPECT_EQ(stored->quantity, 12);
  EXPECT_EQ(stored->reorder_level, 9);
  EXPECT_EQ(stored->updated_at, clock_->Now());
  EXPECT_EQ(StoredStock(shop.outlet_id, neighbour_product), neighbour);

  ASSERT_TRUE(stock_->Delete(*db_, org, id).ok());
  EXPECT_TRUE(StoredStock(shop).empty());
  EXPECT_EQ(StoredStock(shop.outlet_id, neighbour_product), neighbour);
  // The list is built in full before the loop starts: read, second delete, update and level change
  // all run against the deleted row. Each must say not found, and the check after the loop makes
  // sure that the update did not bring the row back.
  for (const util::Status& gone :
       {testsupport::StatusOf(stock_->GetByID(*db_, org, id)), stock_->Delete(*db_, org, id),
        stock_->Update(*db_, org, *row), stock_->UpdateReorderLevel(*db_, org, id, 1)}) {
    ASSERT_FALSE(gone.ok());
    EXPECT_TRUE(gone.error().IsNotFound()) << gone.error().message;
  }
  EXPECT_TRUE(StoredStock(shop).empty());
}

// A row read for update inside a transaction holds other writers back until
// the transaction ends; they then write over its committed state.
TEST_F(InventoryRepositoryTest, RowReadForUpdateHoldsWritersBackUntilCommit) {
  const Shop shop = SeedShop();
  const util::Uuid id = SeedStock(shop.outlet_id, shop.product_id, 5, 0);
  const util::OrganizationScope org = shop.scope();

  // Starts as an error, so a writer thread that never runs is not taken for a success.
  util::Status waiting_write = util::Error("the write did not run");
  // Declared outside the transaction because it must be joined after the commit. Joining inside
  // would never end: the writer waits for the row lock, and the lock is released only when the
  // transaction finishes.
  std::thread writer;
  const util::Status held = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    util::Result<entities::Inventory> row = stock_->GetByIDForUpdate(tx, org, id);
    if (!row.ok()) return row.error();
    // Identifies the database session that holds the lock, so the wait below counts those waiting
    // for this session and no others.
    const std::int64_t pid = testsupport::BackendPid(tx);
    // Goes through *db_ and not tx, so the write is outside the transaction and has to wait for
    // its row lock.
    writer = std::thread([&] { waiting_write = stock_->UpdateReorderLevel(*db_, org, id, 7); });
    // Holds the transaction until the writer is seen waiting. Without this step the commit could
    // come before the writer even starts, and the test would pass without any waiting.
    EXPECT_TRUE(testsupport::WaitForWaiters(*db_, pid, 1)) << "the write did not wait";
    row->quantity = 9;
    // Writes the whole row as it was read, with quantity 9 and the old level 0. Returning success
    // then commits and lets the writer go on.
    return stock_->Update(tx, org, *row);
  });
  // The thread exists only if the locked read succeeded. A started thread must be joined before it
  // is destroyed, or the program ends; the join also makes waiting_write ready to be read.
  if (writer.joinable()) writer.join();

  ASSERT_TRUE(held.ok()) << held.error().message;
  ASSERT_TRUE(waiting_write.ok()) << waiting_write.error().message;
  const auto stored = stock_->GetByID(*db_, org, id);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  // Both changes survive: 9 from the transaction and 7 from the writer that came after it. Had the
  // writer slipped in between the read and the update, the update would have put the level back to
  // 0.
  EXPECT_EQ(stored->quantity, 9);
  EXPECT_EQ(stored->reorder_level, 7);
}

}  // namespace
