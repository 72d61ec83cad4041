// The order repositories against the real PostgreSQL: order numbers drawn
// per outlet and month (also all at once), unique per outlet; every column
// of orders, items and payments written and read back with the relations,
// which load in a fixed number of statements; the list's filters, pages and
// order; the organization carried by every operation; the paid total; and
// the product lock that keeps a product delete from interleaving with a
// writer of order items.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/statement.h"
#include "internal/entities/order.h"
#include "internal/processor/product_processor.h"
#include "internal/repository/category_repository.h"
#include "internal/repository/order_item_repository.h"
#include "internal/repository/order_repository.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/payment_repository.h"
#include "internal/repository/product_repository.h"
#include "internal/repository/product_variant_repository.h"
#include "internal/util/time_util.h"
#include "tests/support/concurrency.h"
#include "tests/support/counting_executor.h"
#include "tests/support/foreign_id_cases.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/stand_ins.h"
#include "tests/support/test_env.h"

namespace {

using repository::FormatOrderNumber;
using repository::LockedOrder;
using repository::OrderFilter;
using testsupport::StatusOf;
using testsupport::UniqueSuffix;

// Wraps the bare id in the type the order, item and product repositories take. The payment
// repository takes the organization's id unwrapped, so payment calls below pass organization_id
// directly.
util::OrganizationScope Scope(const util::Uuid& organization_id) {
  return util::OrganizationScope(organization_id);
}

// Turns an RFC 3339 literal into a timestamp. A literal that does not parse fails the test without
// stopping it, because ASSERT cannot be used in a function that returns a value; the caller then
// goes on with the default timestamp.
util::Timestamp At(const std::string& rfc3339) {
  const std::optional<util::Timestamp> parsed = util::ParseTimestamp(rfc3339);
  EXPECT_TRUE(parsed.has_value()) << rfc3339;
  return parsed.value_or(util::Timestamp{});
}

// Amounts are whole cents, so Cents(450) is stored and printed as 4.50.
util::Money Cents(std::int64_t cents) { return util::Money::FromCents(cents); }

// The part of a payment that pays the item.
entities::PaymentOrderItem Share(const util::Uuid& order_item_id, util::Money amount) {
  // The share's own id and its payment_id stay unset here; they are known once the payment has
  // been created.
  entities::PaymentOrderItem share;
  share.order_item_id = order_item_id;
  share.amount = amount;
  return share;
}

using testsupport::CountingExecutor;

// An outlet of a fresh organization (organizations have no foreign key), a
// product with one variant, and a payment method.
struct Shop {
  // Drawn anew for each default-constructed Shop, so two SeedShop calls give two separate
  // organizations. A copy of a Shop keeps the id of the one it was copied from.
  util::Uuid organization_id = util::Uuid::NewV4();
  // Unset until SeedShop inserts the rows; a Shop built by hand has an organization id and nothing
  // stored behind it.
  util::Uuid outlet_id;
  util::Uuid category_id;
  util::Uuid product_id;
  util::Uuid variant_id;
  util::Uuid payment_method_id;
};

class OrderRepositoryTest : public testsupport::PgTest {
 protected:
  // The base fixture has to run first because it provides db_. Without a connection the
  // repositories stay null as well, and nothing below may touch them.
  void SetUp() override {
    testsupport::PgTest::SetUp();
    if (db_ == nullptr) return;
    // The repositories get no connection here, just the clock; each call is handed the executor to
    // run on, which may be the database or an open transaction. All four share one clock, so a
    // single clock_->Set moves the stamps of orders, items, payments and outlets together.
    orders_ = std::make_unique<repository::OrderRepositoryImpl>(clock_);
    items_ = std::make_unique<repository::OrderItemRepositoryImpl>(clock_);
    payments_ = std::make_unique<repository::PaymentRepositoryImpl>(clock_);
    outlets_ = std::make_unique<repository::OutletRepositoryImpl>(clock_);
  }

  // Inserts one row whose id is $1 and the other values rest; answers the id.
  util::Uuid Insert(const std::string& sql, db::Params rest) const {
    // The id is drawn in the test and put in front of the other values, which shifts them by one:
    // for AddVariant, product_id becomes $2 and the name $3. The list is taken by value so that it
    // can be changed here.
    const util::Uuid id = util::Uuid::NewV4();
    rest.insert(rest.begin(), db::P(id));
    const util::Status done = db::ExecOnly(*db_, sql, rest);
    // A refused insert is recorded as a failure, yet the id is still returned. The tests that use
    // it then fail on a row that does not exist, and the message here tells the cause.
    EXPECT_TRUE(done.ok()) << sql << ": " << done.error().message;
    return id;
  }

  // Can be called again for the same organization, which is how tests get a second outlet inside
  // one tenant.
  util::Uuid AddOutlet(const util::Uuid& organization_id) const {
    return Insert("INSERT INTO outlets (id, organization_id, name) VALUES ($1, $2, $3)",
                  {db::P(organization_id), db::P("Outlet " + UniqueSuffix())});
  }

  // Reads organization_id and category_id from the shop, so both must be set before the call. The
  // price of 4.50 equals the unit price NewItem uses.
  util::Uuid AddProduct(const Shop& shop) const {
    return Insert(
        "INSERT INTO products (id, organization_id, category_id, name, price) "
        "VALUES ($1, $2, $3, $4, 4.50)",
        {db::P(shop.organization_id), db::P(shop.category_id), db::P("Product " + UniqueSuffix())});
  }

  // A variant carries no organization of its own; it belongs to one through its product.
  util::Uuid AddVariant(const util::Uuid& product_id) const {
    return Insert("INSERT INTO product_variants (id, product_id, name) VALUES ($1, $2, $3)",
                  {db::P(product_id), db::P("Large " + UniqueSuffix())});
  }

  // The name gets a unique suffix, so one organization can hold several methods, as the relation
  // tests need.
  util::Uuid AddPaymentMethod(const util::Uuid& organization_id) const {
    return Insert(
        "INSERT INTO payment_methods (id, organization_id, name, type) VALUES ($1, $2, $3, 'cash')",
        {db::P(organization_id), db::P("Cash " + UniqueSuffix())});
  }

  // Inserts parents before children: the product names the category and the variant names the
  // product, so changing the order would reference rows that are not there yet.
  Shop SeedShop() const {
    Shop shop;
    shop.outlet_id = AddOutlet(shop.organization_id);
    shop.category_id =
        Insert("INSERT INTO categories (id, organization_id, name) VALUES ($1, $2, $3)",
               {db::P(shop.organization_id), db::P("Category " + UniqueSuffix())});
    shop.product_id = AddProduct(shop);
    shop.variant_id = AddVariant(shop.product_id);
    shop.payment_method_id = AddPaymentMethod(shop.organization_id);
    return shop;
  }

  // Builds an order in memory without storing it. The suffix keeps order numbers apart, since a
  // number may occur once per outlet and tests put several orders at one outlet. The total is
  // consistent: 1000 + 100 = 1100 cents. The user id is random, with no user row inserted for it.
  entities::Order NewOrder(const Shop& shop) const {
    entities::Order order;
    order.organization_id = shop.organization_id;
    order.outlet_id = shop.outlet_id;
    order.user_id = user_id_;
    order.order_number = "ORD/TEST/" + UniqueSuffix();
    order.order_type = "dine_in";
    order.status = std::string(entities::kOrderStatusPending);
    order.payment_status = std::string(entities::kPaymentStatusPending);
    order.subtotal = Cents(1000);
    order.tax_amount = Cents(100);
    order.total_amount = Cents(1100);
    return order;
  }

  // Create in a transaction of its own; order becomes the row as stored.
  util::Status CreateOrder(entities::Order& order) {
    // Create answers a LockedOrder, a handle tied to the transaction that holds the row lock. The
    // row is copied out before the commit, because the handle means nothing once the lock is gone.
    util::Result<entities::Order> stored =
        db_->InTransaction([&](db::Executor& tx) -> util::Result<entities::Order> {
          util::Result<repository::LockedOrder> created = orders_->Create(tx, order);
          if (!created.ok()) return created.error();
          return created->row();
        });
    // The caller's order is assigned after the transaction has succeeded, so the stored id, stamps
    // and defaults arrive together, and on failure this assignment does not happen.
    if (!stored.ok()) return stored.error();
    order = std::move(*stored);
    return util::Ok();
  }
  // Works on its own copy, so the order passed in keeps its values and the returned one is the row
  // as stored. A failure is recorded, but the order still comes back, then without a row behind
  // it.
  entities::Order Created(entities::Order order) {
    const util::Status created = CreateOrder(order);
    EXPECT_TRUE(created.ok()) << created.error().message;
    return order;
  }

  // Runs change on the order locked in a transaction of its own.
  util::Status WithLocked(const util::Uuid& organization_id, const util::Uuid& order_id,
                          const std::function<util::Status(db::Executor&, LockedOrder&)>& change) {
    // Takes the lock with the given organization and order id before change runs. If no such order
    // exists in that organization, the error of the lock is the answer and change is not called;
    // the tenancy cases rest on this. The lock lasts until the transaction ends, so change must do
    // all its work with tx.
    return db_->InTransaction([&](db::Executor& tx) -> util::Status {
      util::Result<LockedOrder> locked =
          orders_->GetByIDForUpdate(tx, Scope(organization_id), order_id);
      if (!locked.ok()) return locked.error();
      return change(tx, *locked);
    });
  }
  // Voids one unit of the line under the order's lock; "record not found" when
  // no line was changed.
  util::Status VoidUnit(const util::Uuid& organization_id, const util::Uuid& order_id,
                        const util::Uuid& item_id) {
    // VoidOrderItems reports a refused line by leaving its id out of the answer, not by an error.
    // An empty answer is therefore turned into the not-found error here, while a line that was
    // changed gives the error "changed". The callers expect "record not found", so a void that
    // went through makes their case fail. 450 cents is one unit at NewItem's price.
    return WithLocked(organization_id, order_id, [&](db::Executor& tx, LockedOrder& locked) {
      util::Result<std::vector<util::Uuid>> voided =
          items_->VoidOrderItems(tx, locked, {{item_id, 1, Cents(450)}}, "x", user_id_);
      if (!voided.ok()) return util::Status(voided.error());
      if (voided->empty()) return util::Status(util::NotFoundError());
      return util::Status(util::Error("changed"));
    });
  }
  // Update of the locked order with every column of order; order becomes the row as written.
  util::Status UpdateOrder(entities::Order& order) {
    // The lock is looked up with the order's own organization_id and id, so a test that sets
    // another organization on its copy is stopped at the lock and does not reach Update.
    return WithLocked(order.organization_id, order.id,
                      [&](db::Executor& tx, LockedOrder& locked) -> util::Status {
                        // Replaces the whole row inside the handle, so Update writes the columns
                        // of order and not those read under the lock.
                        locked.row() = order;
                        if (util::Status done = orders_->Update(tx, locked); !done.ok()) {
                          return done;
                        }
                        // Copied back after the write so that the caller holds the new updated_at
                        // and can compare its order with a later read.
                        order = locked.row();
                        return util::Ok();
                      });
  }
  util::Status UpdateItem(const util::Uuid& organization_id, entities::OrderItem& item) {
    // The order to lock comes from item.order_id. A test that puts a sibling order's id there
    // locks the sibling while the item's id still names a line of the first order.
    return WithLocked(organization_id, item.order_id, [&](db::Executor& tx, LockedOrder& locked) {
      return items_->Update(tx, locked, item);
    });
  }
  entities::Order CreatedOrder(const Shop& shop) { return Created(NewOrder(shop)); }

  // A line of two units without a variant, 2 x 450 = 900 cents. order must already be stored, as
  // its id becomes the line's order_id.
  static entities::OrderItem NewItem(const entities::Order& order, const util::Uuid& product_id) {
    entities::OrderItem item;
    item.order_id = order.id;
    item.product_id = product_id;
    item.quantity = 2;
    item.unit_price = Cents(450);
    item.total_price = Cents(900);
    item.status = std::string(entities::kOrderItemStatusPending);
    return item;
  }

  // CreateMany into the order of the first item, locked in a transaction of its own.
  util::Status CreateItems(const util::Uuid& organization_id,
                           std::vector<entities::OrderItem>& items) {
    // Needs at least one item, because front() of an empty vector is undefined. One lock covers
    // the whole batch, so the items are all meant for the order of the first.
    return WithLocked(organization_id, items.front().order_id,
                      [&](db::Executor& tx, LockedOrder& locked) {
                        return items_->CreateMany(tx, locked, items);
                      });
  }
  std::vector<entities::OrderItem> CreatedItems(const util::Uuid& organization_id,
                                                std::vector<entities::OrderItem> items) {
    // CreateItems works on the local copy, and the returned lines carry the ids the repository
    // gave them; shares and later lookups need those ids.
    const util::Status created = CreateItems(organization_id, items);
    EXPECT_TRUE(created.ok()) << created.error().message;
    return items;
  }

  // Completed by default, so it counts towards the order's paid total. It has no shares; a test
  // adds them to payment_order_items before creating it.
  static entities::Payment NewPayment(const Shop& shop, const entities::Order& order,
                                      util::Money amount) {
    entities::Payment payment;
    payment.order_id = order.id;
    payment.payment_method_id = shop.payment_method_id;
    payment.amount = amount;
    payment.status = std::string(entities::kPaymentTransactionCompleted);
    return payment;
  }
  entities::Payment CreatedPayment(const Shop& shop, entities::Payment payment) {
    // Runs on the database itself with the bare organization id. Unlike the item writes, the call
    // takes no LockedOrder.
    const util::Status created = payments_->Create(*db_, shop.organization_id, payment);
    EXPECT_TRUE(created.ok()) << created.error().message;
    return payment;
  }

  // The stored row as JSON text, or "<missing>".
  std::string StoredRow(const std::string& table, const util::Uuid& id) const {
    // The table name is joined into the SQL because a parameter cannot stand for an identifier;
    // callers pass literals. row_to_json covers all columns of the row, so comparing two results
    // shows a change in a column that no test names.
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT row_to_json(t)::text AS row FROM " + table + " t WHERE id = $1", {db::P(id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    if (!rows.ok() || rows->empty()) return "<missing>";
    return (*rows)[0].Text("row");
  }

  std::int64_t Count(const std::string& sql, const db::Params& params) const {
    const util::Result<std::int64_t> count = db::QueryCount(*db_, sql, params);
    EXPECT_TRUE(count.ok()) << count.error().message;
    // -1 cannot be a real count, so a failed query also fails the comparison made by the caller.
    return count.ok() ? *count : -1;
  }

  // Draws on the database directly, outside a transaction of the test's own. An empty string on
  // failure matches no expected number, so the caller's comparison fails too.
  std::string Draw(const util::Uuid& organization_id, const util::Uuid& outlet_id) {
    const util::Result<repository::DrawnNumber> number =
        orders_->GetNextOrderNumber(*db_, Scope(organization_id), outlet_id);
    EXPECT_TRUE(number.ok()) << number.error().message;
    return number.ok() ? number->order_number : "";
  }

  // Time stands still unless a test sets it, so stamps can be compared for equality. The fraction
  // has six digits, the microsecond resolution PostgreSQL stores, and therefore comes back
  // unrounded. The date explains the 202503 in the expected order numbers.
  const std::shared_ptr<testsupport::FixedClock> clock_ =
      std::make_shared<testsupport::FixedClock>(At("2025-03-10T09:15:30.123456Z"));
  // GoogleTest builds a new fixture object for each test, so this id differs from test to test and
  // stays the same within one.
  const util::Uuid user_id_ = util::Uuid::NewV4();
  std::unique_ptr<repository::OrderRepositoryImpl> orders_;
  std::unique_ptr<repository::OrderItemRepositoryImpl> items_;
  std::unique_ptr<repository::PaymentRepositoryImpl> payments_;
  std::unique_ptr<repository::OutletRepositoryImpl> outlets_;
};

void ExpectNotFound(const util::Status& status) {
  // ASSERT leaves just this helper, not the calling test. It has to come first because the lines
  // below read the error, which an ok status does not have.
  ASSERT_FALSE(status.ok()) << "found";
  EXPECT_TRUE(status.error().IsNotFound()) << status.error().message;
  // The text is checked besides the kind, so that a foreign row and an unknown one cannot be told
  // apart by the message.
  EXPECT_EQ(status.error().message, "record not found");
}

// ---- numbering ---------------------------------------------------------------

TEST(OrderNumberFormat, SixDigitsAtLeast) {
  // Pads the running number to six digits without cutting longer ones: 1 becomes 000001 and
  // 1000000 keeps its seven digits. The year is padded to four and the month to two, so year 987
  // and month 1 give 098701.
  EXPECT_EQ(FormatOrderNumber(2025, 3, 1), "ORD/202503/000001");
  EXPECT_EQ(FormatOrderNumber(2025, 12, 999999), "ORD/202512/999999");
  EXPECT_EQ(FormatOrderNumber(2025, 3, 1000000), "ORD/202503/1000000");
  EXPECT_EQ(FormatOrderNumber(987, 1, 42), "ORD/098701/000042");
}

// Numbers are counted separately for each outlet, year and month. The steps mix outlets and
// months, so a counter shared between any two of them would show up as a wrong number.
TEST_F(OrderRepositoryTest, NumbersRunPerOutletAndCalendarMonth) {
  const Shop shop = SeedShop();
  const util::Uuid second_outlet = AddOutlet(shop.organization_id);
  const Shop other = SeedShop();
  struct Step {
    const char* label;
    const char* at;
    util::Uuid organization_id;
    util::Uuid outlet_id;
    const char* number;
  };
  // The order of the steps matters, as each draw moves a counter. Between the shop's first and
  // second number of April come draws by a second outlet and another organization, and the shop
  // still gets 000002. The instants next to midnight are written in UTC while the month follows
  // the process's local zone, so these expectations need that zone to be UTC.
  const std::vector<Step> steps = {
      {"first of March", "2025-03-10T09:00:00Z", shop.organization_id, shop.outlet_id,
       "ORD/202503/000001"},
      {"second of March", "2025-03-12T09:00:00Z", shop.organization_id, shop.outlet_id,
       "ORD/202503/000002"},
      {"last instant of March", "2025-03-31T23:59:59.999999Z", shop.organization_id, shop.outlet_id,
       "ORD/202503/000003"},
      {"first of April", "2025-04-01T00:00:00Z", shop.organization_id, shop.outlet_id,
       "ORD/202504/000001"},
      {"second outlet's first of April", "2025-04-01T00:00:01Z", shop.organization_id,
       second_outlet, "ORD/202504/000001"},
      {"another organization's first of April", "2025-04-02T00:00:00Z", other.organization_id,
       other.outlet_id, "ORD/202504/000001"},
      {"second of April", "2025-04-03T00:00:00Z", shop.organization_id, shop.outlet_id,
       "ORD/202504/000002"},
      {"first of the next year", "2026-01-01T00:00:00Z", shop.organization_id, shop.outlet_id,
       "ORD/202601/000001"},
  };
  for (const Step& d : steps) {
    SCOPED_TRACE(d.label);
    // The month in the number comes from the clock at the time of the draw, so it must be set
    // before each one.
    clock_->Set(At(d.at));
    EXPECT_EQ(Draw(d.organization_id, d.outlet_id), d.number);
  }
  // One row per month used by this outlet: March 2025, April 2025 and January 2026. The six draws
  // behind them update those rows and add no others.
  EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM order_sequences WHERE outlet_id = $1",
                  {db::P(shop.outlet_id)}),
            3);
}

// The month is the calendar month where the server runs: late on 31 March in
// UTC is already April seven hours east.
TEST_F(OrderRepositoryTest, TheMonthIsTheServersLocalOne) {
  const Shop shop = SeedShop();
  const char* const saved = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer getenv returned. An unset
  // variable is kept apart from an empty one, since the two can select different zones.
  const std::optional<std::string> restore =
      saved == nullptr ? std::nullopt : std::optional<std::string>(saved);
  setenv("TZ", "EAST-7", 1);  // POSIX: seven hours ahead of UTC
  // The C library rereads TZ here; the variable alone would not reliably change the local time
  // already in use.
  tzset();
  // 20:00 UTC plus seven hours is 03:00 on 1 April, so a month taken in UTC would give 202503
  // instead.
  clock_->Set(At("2025-03-31T20:00:00Z"));
  const std::string number = Draw(shop.organization_id, shop.outlet_id);
  // The zone belongs to the whole process and would leak into later tests. It is put back before
  // the number is compared, and Draw reports its failures without stopping, so this point is
  // reached in either case.
  if (restore.has_value()) {
    setenv("TZ", restore->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(number, "ORD/202504/000001");
}

// Plants a counter that stands at 999998 instead of drawing that many numbers. The stored value is
// the last number given out, so the next draws give 999999 and 1000000.
TEST_F(OrderRepositoryTest, TheMillionthNumberOfAMonthHasSevenDigits) {
  const Shop shop = SeedShop();
  // The year and month must match the fixture's clock, March 2025; for another month the draws
  // would start a new counter at 1.
  ASSERT_TRUE(db::ExecOnly(*db_,
                           "INSERT INTO order_sequences (organization_id, outlet_id, year, month, "
                           "sequence_number) VALUES ($1, $2, 2025, 3, 999998)",
                           {db::P(shop.organization_id), db::P(shop.outlet_id)})
                  .ok());
  EXPECT_EQ(Draw(shop.organization_id, shop.outlet_id), "ORD/202503/999999");
  EXPECT_EQ(Draw(shop.organization_id, shop.outlet_id), "ORD/202503/1000000");
}

// Another organization's outlet and an id that exists nowhere get the same answer, so the caller
// cannot learn that the outlet exists.
TEST_F(OrderRepositoryTest, AnOutletOfAnotherOrganizationDrawsNothing) {
  const Shop shop = SeedShop();
  const Shop other = SeedShop();
  for (const util::Uuid& outlet_id : {shop.outlet_id, util::Uuid::NewV4()}) {
    ExpectNotFound(
        StatusOf(orders_->GetNextOrderNumber(*db_, Scope(other.organization_id), outlet_id)));
  }
  // The refused draw must not leave a counter row behind for the real owner's outlet.
  EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM order_sequences WHERE outlet_id = $1",
                  {db::P(shop.outlet_id)}),
            0);
  // The owner's first draw is still number 1, so the refusals used up no number.
  EXPECT_EQ(Draw(shop.organization_id, shop.outlet_id), "ORD/202503/000001");
}

// Twenty threads draw at one outlet whose counter row does not exist yet, so both creating the row
// and advancing it are contended.
TEST_F(OrderRepositoryTest, SimultaneousDrawsAtOneOutletGetConsecutiveNumbers) {
  const Shop shop = SeedShop();
  constexpr int kDraws = 20;
  std::mutex guard;
  std::vector<std::string> numbers;
  testsupport::RunAtOnce(kDraws, [&](int) {
    const util::Result<repository::DrawnNumber> number =
        orders_->GetNextOrderNumber(*db_, Scope(shop.organization_id), shop.outlet_id);
    // Taken after the draw, so the mutex protects just the shared vector and does not line the
    // draws up one behind the other.
    const std::lock_guard<std::mutex> lock(guard);
    EXPECT_TRUE(number.ok()) << number.error().message;
    if (number.ok()) numbers.push_back(number->order_number);
  });
  // Threads finish in no fixed order. With six padded digits, sorting as text gives the numeric
  // order, so the result can be compared with 1 to 20; a gap or a duplicate would break the
  // equality.
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::string> expected;
  for (int n = 1; n <= kDraws; ++n) expected.push_back(FormatOrderNumber(2025, 3, n));
  EXPECT_EQ(numbers, expected);
}

// The same number is stored at three outlets and refused when repeated at the first. The last case
// depends on the first having been stored, so the cases must run in this order.
TEST_F(OrderRepositoryTest, AnOrderNumberIsUniquePerOutlet) {
  const Shop shop = SeedShop();
  const util::Uuid second_outlet = AddOutlet(shop.organization_id);
  const Shop other = SeedShop();
  const std::string number = "ORD/202503/000001";
  struct Case {
    const char* label;
    util::Uuid organization_id;
    util::Uuid outlet_id;
    bool stored;
  };
  const std::vector<Case> cases = {
      {"first outlet", shop.organization_id, shop.outlet_id, true},
      {"second outlet", shop.organization_id, second_outlet, true},
      {"another organization's outlet", other.organization_id, other.outlet_id, true},
      {"first outlet again", shop.organization_id, shop.outlet_id, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    entities::Order order = NewOrder(shop);
    // NewOrder fills in the shop's ids; organization and outlet are replaced together because an
    // outlet belongs to one organization.
    order.organization_id = c.organization_id;
    order.outlet_id = c.outlet_id;
    order.order_number = number;
    const util::Status created = CreateOrder(order);
    if (c.stored) {
      EXPECT_TRUE(created.ok()) << created.error().message;
    } else {
      // Stops the test if the duplicate was stored, as there would be no error to read.
      ASSERT_FALSE(created.ok());
      EXPECT_TRUE(created.error().IsUniqueViolation()) << created.error().message;
      // 23505 is PostgreSQL's code for a unique violation, which shows that the refusal comes from
      // the database's constraint.
      EXPECT_EQ(created.error().sqlstate, "23505");
    }
  }
  // The number now exists at two outlets of this organization, so a lookup has to name the outlet
  // as well.
  const util::Result<bool> exists =
      orders_->ExistsByOrderNumber(*db_, Scope(shop.organization_id), second_outlet, number);
  ASSERT_TRUE(exists.ok()) << exists.error().message;
  EXPECT_TRUE(*exists);
  const util::Result<entities::Order> found =
      orders_->GetByOrderNumber(*db_, Scope(shop.organization_id), second_outlet, number);
  ASSERT_TRUE(found.ok()) << found.error().message;
  // Shows that the outlet took part in the lookup: the first outlet holds an order with the same
  // number.
  EXPECT_EQ(found->outlet_id, second_outlet);
}

// ---- every column ------------------------------------------------------------

void ExpectSameOrder(const entities::Order& got, const entities::Order& want) {
  // Compares field by field so that a failure names the column. A column added to the order needs
  // a line here, or the round-trip test will not notice that it is not written or not read.
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.organization_id, want.organization_id);
  EXPECT_EQ(got.outlet_id, want.outlet_id);
  EXPECT_EQ(got.user_id, want.user_id);
  EXPECT_EQ(got.customer_id, want.customer_id);
  EXPECT_EQ(got.order_number, want.order_number);
  EXPECT_EQ(got.table_number, want.table_number);
  EXPECT_EQ(got.order_type, want.order_type);
  EXPECT_EQ(got.status, want.status);
  EXPECT_EQ(got.subtotal, want.subtotal);
  EXPECT_EQ(got.tax_amount, want.tax_amount);
  EXPECT_EQ(got.discount_amount, want.discount_amount);
  EXPECT_EQ(got.total_amount, want.total_amount);
  EXPECT_EQ(got.total_cost, want.total_cost);
  EXPECT_EQ(got.payment_status, want.payment_status);
  EXPECT_EQ(got.refund_amount, want.refund_amount);
  EXPECT_EQ(got.is_void, want.is_void);
  EXPECT_EQ(got.is_refund, want.is_refund);
  EXPECT_EQ(got.void_reason, want.void_reason);
  EXPECT_EQ(got.voided_at, want.voided_at);
  EXPECT_EQ(got.voided_by, want.voided_by);
  EXPECT_EQ(got.refund_reason, want.refund_reason);
  EXPECT_EQ(got.refunded_at, want.refunded_at);
  EXPECT_EQ(got.refunded_by, want.refunded_by);
  // Compares the serialized text, so the order of keys and the form of numbers have to come back
  // unchanged too.
  EXPECT_EQ(got.metadata.dump(), want.metadata.dump());
  EXPECT_EQ(got.created_at, want.created_at);
  EXPECT_EQ(got.updated_at, want.updated_at);
}

// The line's counterpart of ExpectSameOrder, over its own columns; product and variant objects are
// checked by ExpectStored. It expects both records to carry the stored id and stamps, so want must
// be a line returned by a write.
void ExpectSameItem(const entities::OrderItem& got, const entities::OrderItem& want) {
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.order_id, want.order_id);
  EXPECT_EQ(got.product_id, want.product_id);
  EXPECT_EQ(got.product_variant_id, want.product_variant_id);
  EXPECT_EQ(got.quantity, want.quantity);
  EXPECT_EQ(got.unit_price, want.unit_price);
  EXPECT_EQ(got.total_price, want.total_price);
  EXPECT_EQ(got.unit_cost, want.unit_cost);
  EXPECT_EQ(got.total_cost, want.total_cost);
  EXPECT_EQ(got.refund_amount, want.refund_amount);
  EXPECT_EQ(got.refund_quantity, want.refund_quantity);
  EXPECT_EQ(got.is_partially_refunded, want.is_partially_refunded);
  EXPECT_EQ(got.is_fully_refunded, want.is_fully_refunded);
  EXPECT_EQ(got.refund_reason, want.refund_reason);
  EXPECT_EQ(got.refunded_at, want.refunded_at);
  EXPECT_EQ(got.refunded_by, want.refunded_by);
  // Modifiers are a JSON array and are compared as text, so a change in the order of the entries
  // counts as a difference.
  EXPECT_EQ(got.modifiers.dump(), want.modifiers.dump());
  EXPECT_EQ(got.notes, want.notes);
  EXPECT_EQ(got.metadata.dump(), want.metadata.dump());
  EXPECT_EQ(got.status, want.status);
  EXPECT_EQ(got.created_at, want.created_at);
  EXPECT_EQ(got.updated_at, want.updated_at);
}

// Compares the payment's columns and then its shares by position, so both lists must be sorted the
// same way. Reads give shares of one write by id, and the caller sorts its own list to match.
void ExpectSamePayment(const entities::Payment& got, const entities::Payment& want) {
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.order_id, want.order_id);
  EXPECT_EQ(got.payment_method_id, want.payment_method_id);
  EXPECT_EQ(got.amount, want.amount);
  EXPECT_EQ(got.status, want.status);
  EXPECT_EQ(got.transaction_id, want.transaction_id);
  EXPECT_EQ(got.split_number, want.split_number);
  EXPECT_EQ(got.split_total, want.split_total);
  EXPECT_EQ(got.split_description, want.split_description);
  EXPECT_EQ(got.refund_amount, want.refund_amount);
  EXPECT_EQ(got.refund_reason, want.refund_reason);
  EXPECT_EQ(got.refunded_at, want.refunded_at);
  EXPECT_EQ(got.refunded_by, want.refunded_by);
  EXPECT_EQ(got.metadata.dump(), want.metadata.dump());
  EXPECT_EQ(got.created_at, want.created_at);
  EXPECT_EQ(got.updated_at, want.updated_at);
  // The loop indexes both lists, so unequal sizes have to end the comparison here.
  ASSERT_EQ(got.payment_order_items.size(), want.payment_order_items.size());
  for (std::size_t i = 0; i < got.payment_order_items.size(); ++i) {
    const entities::PaymentOrderItem& share = got.payment_order_items[i];
    const entities::PaymentOrderItem& expected = want.payment_order_items[i];
    EXPECT_EQ(share.id, expected.id);
    // Checked against the payment itself, not against the expected share, so the link between the
    // two rows is proven.
    EXPECT_EQ(share.payment_id, want.id);
    EXPECT_EQ(share.order_item_id, expected.order_item_id);
    EXPECT_EQ(share.amount, expected.amount);
    EXPECT_EQ(share.created_at, want.created_at);
    // Both stamps of a share equal the payment's creation time, even after the payment was
    // updated: Update leaves the shares alone.
    EXPECT_EQ(share.updated_at, want.created_at);
  }
}

// The stored order, its items and its payments read back match what was
// written, with every relation.
void ExpectStored(const util::Result<entities::Order>& got, const entities::Order& order,
                  const std::vector<entities::OrderItem>& items,
                  const std::vector<entities::Payment>& payments) {
  // Everything below reads the order, so a failed read ends the helper here. The failure does not
  // stop the calling test.
  ASSERT_TRUE(got.ok()) << got.error().message;
  ExpectSameOrder(*got, order);
  ASSERT_TRUE(got->outlet.has_value());
  // The loaded outlet has to follow the outlet_id column; after the order is moved this must be
  // the new outlet.
  EXPECT_EQ(got->outlet->id, order.outlet_id);
  // Lines are matched by position, so items must be in the order they were written. The size is
  // asserted first because both lists are indexed below.
  ASSERT_EQ(got->order_items.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    const entities::OrderItem& item = got->order_items[i];
    ExpectSameItem(item, items[i]);
    ASSERT_TRUE(item.product.has_value());
    EXPECT_EQ(item.product->id, items[i].product_id);
    // The category is a relation of the product and so lies two steps from the line; it must be
    // loaded as well.
    EXPECT_TRUE(item.product->category.has_value());
    // The variant is present exactly when the line names one: a line without a variant must not
    // get an empty object.
    EXPECT_EQ(item.product_variant.has_value(), items[i].product_variant_id.has_value());
    if (item.product_variant.has_value()) {
      EXPECT_EQ(item.product_variant->id, *items[i].product_variant_id);
    }
  }
  ASSERT_EQ(got->payments.size(), payments.size());
  for (std::size_t i = 0; i < payments.size(); ++i) {
    SCOPED_TRACE("payment " + std::to_string(i));
    ExpectSamePayment(got->payments[i], payments[i]);
    // The payment's shares are compared above; the method is the relation that remains, and it
    // must be the one the column names.
    ASSERT_TRUE(got->payments[i].payment_method.has_value());
    EXPECT_EQ(got->payments[i].payment_method->id, payments[i].payment_method_id);
  }
}

// Runs in two rounds. Columns are first created with values that differ from the defaults and read
// back; then they are changed, many of them back to null or zero, updated and read again. A column
// left out of the insert, the update or the read, or swapped with another, shows up as a
// difference.
TEST_F(OrderRepositoryTest, EveryColumnIsWrittenAndReadBackWithTheRelations) {
  const Shop shop = SeedShop();
  // A second product, variant and outlet are needed so that the ids on the line and on the order
  // can change to other existing rows in the second round.
  const util::Uuid second_product = AddProduct(shop);
  const util::Uuid second_variant = AddVariant(second_product);
  const util::Uuid second_outlet = AddOutlet(shop.organization_id);

  entities::Order order = NewOrder(shop);
  order.customer_id = util::Uuid::NewV4();
  order.table_number = "T7";
  order.order_type = "takeout";
  order.status = "preparing";
  // The amounts differ from each other, so two swapped columns cannot go unnoticed. They also add
  // up: 2000 + 200 - 150 = 2050. They are not derived from the lines, whose totals are different.
  order.subtotal = Cents(2000);
  order.tax_amount = Cents(200);
  order.discount_amount = Cents(150);
  order.total_amount = Cents(2050);
  order.total_cost = Cents(825);
  order.payment_status = std::string(entities::kPaymentStatusPartial);
  order.refund_amount = Cents(310);
  // Void and refund are set at once, which shows that Create stores the columns as given and does
  // not derive one from the other.
  order.is_void = true;
  order.is_refund = true;
  order.void_reason = "wrong table";
  // The timestamps use fractions of different lengths (.5, .25 and later .000001), so a fraction
  // padded on the wrong side would read back as another instant.
  order.voided_at = At("2025-03-09T08:00:00.5Z");
  order.voided_by = util::Uuid::NewV4();
  order.refund_reason = "cold";
  order.refunded_at = At("2025-03-09T09:00:00.25Z");
  order.refunded_by = util::Uuid::NewV4();
  // Mixes a string, a number and a nested array, with keys out of alphabetical order, to test the
  // JSON column beyond flat text.
  order.metadata = {{"customer_name", "Ann"}, {"z", 1}, {"a", {1, 2}}};
  // Create fills in the order's id, which the items and the payment below refer to, so there is no
  // point in going on without it.
  ASSERT_TRUE(CreateOrder(order).ok());
  // Both stamps come from the injected clock and not from the database's now(), otherwise they
  // could not be equal to it.
  EXPECT_EQ(order.created_at, clock_->Now());
  EXPECT_EQ(order.updated_at, clock_->Now());

  // Read back in the order written: each line is stamped after the one before.
  entities::OrderItem plain = NewItem(order, shop.product_id);
  // The batch pairs this filled line with a plain one whose optional columns are null, so values
  // of one line that slip into the other become visible.
  entities::OrderItem full = NewItem(order, second_product);
  full.product_variant_id = second_variant;
  full.quantity = 3;
  full.unit_price = Cents(399);
  // 3 x 399 = 1197; the costs below follow the same way, 3 x 125 = 375, and the refund of 399 is
  // one unit.
  full.total_price = Cents(1197);
  full.unit_cost = Cents(125);
  full.total_cost = Cents(375);
  full.refund_amount = Cents(399);
  full.refund_quantity = 1;
  full.is_partially_refunded = true;
  full.is_fully_refunded = false;
  full.refund_reason = "spilled";
  full.refunded_at = At("2025-03-09T10:00:00.000001Z");
  full.refunded_by = util::Uuid::NewV4();
  // The inner braces make one object with two keys, and array() keeps it inside a list. 0.5 is
  // exact in binary, so its text survives the round trip.
  full.modifiers = entities::Modifiers::array({{{"name", "extra shot"}, {"price", 0.5}}});
  // Quotes, braces and a backslash have a meaning in JSON and in PostgreSQL array literals, so a
  // value that is not escaped properly would come back altered.
  full.notes = "no \"sugar\", {please}\\";
  full.metadata = {{"seat", 2}, {"course", "main"}};
  full.status = std::string(entities::kOrderItemStatusCancelled);
  std::vector<entities::OrderItem> items = CreatedItems(shop.organization_id, {plain, full});

  // Created after the items because its shares refer to their stored ids.
  entities::Payment payment = NewPayment(shop, order, Cents(500));
  payment.transaction_id = "TX-1";
  payment.split_number = 2;
  payment.split_total = 3;
  payment.split_description = "half";
  payment.refund_amount = Cents(100);
  payment.refund_reason = "tip back";
  payment.refunded_at = At("2025-03-09T11:00:00Z");
  payment.refunded_by = util::Uuid::NewV4();
  payment.metadata = {{"terminal", "A"}, {"batch", 7}};
  for (const entities::OrderItem& item : items) {
    // Two shares of 250 cents make up the payment's 500.
    payment.payment_order_items.push_back(Share(item.id, Cents(250)));
  }
  payment = CreatedPayment(shop, payment);
  // Shares written together are read by id.
  std::sort(payment.payment_order_items.begin(), payment.payment_order_items.end(),
            [](const auto& a, const auto& b) { return a.id < b.id; });

  ExpectStored(orders_->GetWithRelations(*db_, Scope(shop.organization_id), order.id), order, items,
               {payment});

  // Every column changed, later.
  clock_->Set(At("2025-03-11T10:00:00.654321Z"));
  // The new outlet belongs to the same organization; one of another organization would be refused
  // with "record not found".
  order.outlet_id = second_outlet;
  order.user_id = util::Uuid::NewV4();
  // Setting the optional fields to nullopt checks that Update writes null and does not skip empty
  // values.
  order.customer_id = std::nullopt;
  order.order_number = "ORD/202503/000099";
  order.table_number = std::nullopt;
  order.order_type = "delivery";
  order.status = std::string(entities::kOrderStatusCompleted);
  order.subtotal = Cents(3000);
  order.tax_amount = Cents(300);
  // A zero has to replace the earlier 150 and must not be taken for a value that was not given.
  order.discount_amount = Cents(0);
  order.total_amount = Cents(3300);
  order.total_cost = Cents(1000);
  order.payment_status = std::string(entities::kPaymentStatusCompleted);
  order.refund_amount = Cents(0);
  order.is_void = false;
  order.is_refund = false;
  order.void_reason = std::nullopt;
  order.voided_at = std::nullopt;
  order.voided_by = std::nullopt;
  order.refund_reason = std::nullopt;
  order.refunded_at = std::nullopt;
  order.refunded_by = std::nullopt;
  order.metadata = {{"customer_name", "Bob"}};
  ASSERT_TRUE(UpdateOrder(order).ok());
  // UpdateOrder copied the written row back, so this is the stamp the repository set. The clock
  // was moved on, which makes it differ from created_at.
  EXPECT_EQ(order.updated_at, clock_->Now());

  // A reference into items, so the changes below are also what the final comparison expects from
  // the first line.
  entities::OrderItem& changed = items.front();
  changed.product_id = second_product;
  changed.product_variant_id = second_variant;
  changed.quantity = 5;
  changed.unit_price = Cents(100);
  // 5 x 100 = 500 for the price and 5 x 50 = 250 for the cost; the refund then covers all five
  // units.
  changed.total_price = Cents(500);
  changed.unit_cost = Cents(50);
  changed.total_cost = Cents(250);
  changed.refund_amount = Cents(500);
  changed.refund_quantity = 5;
  // Both flags are flipped, from false to true, so each is certain to change. The pair is stored
  // as it is, which shows that Update does not work the flags out from the quantities as
  // RefundOrderItem does.
  changed.is_partially_refunded = !changed.is_partially_refunded;
  changed.is_fully_refunded = !changed.is_fully_refunded;
  changed.refund_reason = "all back";
  changed.refunded_at = clock_->Now();
  changed.refunded_by = util::Uuid::NewV4();
  changed.modifiers = entities::Modifiers::array({{{"size", "L"}}});
  changed.notes = "changed";
  changed.metadata = {{"seat", 9}};
  changed.status = "served";
  // Update must leave the new updated_at in changed, because the last comparison checks it against
  // the stored row.
  ASSERT_TRUE(UpdateItem(shop.organization_id, changed).ok());

  // A method of the same organization that did not exist at creation, so the relation read later
  // must follow the new id.
  payment.payment_method_id = AddPaymentMethod(shop.organization_id);
  payment.amount = Cents(3300);
  payment.status = std::string(entities::kPaymentTransactionRefunded);
  payment.transaction_id = std::nullopt;
  // Moves the split from 2 of 3 to 1 of 1, so both numbers change.
  payment.split_number = 1;
  payment.split_total = 1;
  payment.split_description = std::nullopt;
  payment.refund_amount = Cents(3300);
  payment.refund_reason = "all";
  payment.refunded_at = clock_->Now();
  payment.refunded_by = util::Uuid::NewV4();
  payment.metadata = {{"terminal", "B"}};
  // The shares in payment are left as created; ExpectStored checks that the update has not touched
  // them.
  ASSERT_TRUE(payments_->Update(*db_, shop.organization_id, payment).ok());

  ExpectStored(orders_->GetWithRelations(*db_, Scope(shop.organization_id), order.id), order, items,
               {payment});
}

// Empty strings, zeros and empty JSON are given to the create calls, which must answer with the
// defaults filled in, so the caller need not read the row again to know them.
TEST_F(OrderRepositoryTest, ValuesLeftEmptyTakeTheColumnDefaults) {
  const Shop shop = SeedShop();
  entities::Order order = NewOrder(shop);
  order.status.clear();
  order.payment_status.clear();
  // An empty number is replaced by one made from the clock: 2025-03-10T09:15:30Z is 1741598130 in
  // Unix seconds, and the fraction is dropped.
  order.order_number.clear();
  order.metadata = entities::Metadata::object();
  ASSERT_TRUE(CreateOrder(order).ok());
  EXPECT_EQ(order.status, "pending");
  EXPECT_EQ(order.payment_status, "pending");
  EXPECT_EQ(order.order_number, "ORD/1741598130");  // the clock's Unix seconds
  EXPECT_EQ(order.metadata, entities::Metadata::object());

  const std::vector<entities::OrderItem> items =
      CreatedItems(shop.organization_id, {NewItem(order, shop.product_id)});
  // Asks the database itself, because a null column could be read back as an empty list or object
  // and would look the same through the repository.
  EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM order_items "
                  "WHERE id = $1 AND modifiers = '[]'::jsonb AND metadata = '{}'::jsonb",
                  {db::P(items.front().id)}),
            1);
  entities::Payment payment = NewPayment(shop, order, Cents(100));
  // Zero means that no split was given; it is stored as part 1 of 1.
  payment.split_number = 0;
  payment.split_total = 0;
  payment = CreatedPayment(shop, payment);
  EXPECT_EQ(payment.split_number, 1);
  EXPECT_EQ(payment.split_total, 1);

  // The values above came from the create calls; this read shows that the same defaults are in the
  // rows.
  const util::Result<entities::Order> stored =
      orders_->GetWithRelations(*db_, Scope(shop.organization_id), order.id);
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  EXPECT_EQ(stored->status, "pending");
  EXPECT_EQ(stored->payment_status, "pending");
  ASSERT_EQ(stored->order_items.size(), 1u);
  EXPECT_EQ(stored->order_items.front().modifiers, entities::Modifiers::array());
  ASSERT_EQ(stored->payments.size(), 1u);
  EXPECT_EQ(stored->payments.front().split_number, 1);
  EXPECT_EQ(stored->payments.front().split_total, 1);
  // A payment without shares must give an empty list and must not drop out of the read.
  EXPECT_TRUE(stored->payments.front().payment_order_items.empty());
}

// ---- relations ---------------------------------------------------------------

TEST_F(OrderRepositoryTest, RelationsLoadInAFixedNumberOfStatements) {
  // Adds an order of the shop with items of fresh products (each with a
  // variant) and payments of fresh methods, each paying every item.
  auto add_order = [&](const Shop& shop, int items, int payments) {
    // The order is created first, as lines and payments need its id.
    const entities::Order order = CreatedOrder(shop);
    std::vector<entities::OrderItem> lines;
    for (int i = 0; i < items; ++i) {
      // A fresh product and variant per line, so loading relations row by row would cost more
      // statements with more lines. Lines sharing one product could hide that behind a single
      // lookup.
      entities::OrderItem line = NewItem(order, AddProduct(shop));
      line.product_variant_id = AddVariant(line.product_id);
      lines.push_back(line);
    }
    // Takes the stored lines back, since the shares below need their ids.
    lines = CreatedItems(shop.organization_id, lines);
    for (int i = 0; i < payments; ++i) {
      entities::Payment payment = NewPayment(shop, order, Cents(100));
      // A method of its own for each payment, for the same reason as the fresh products.
      payment.payment_method_id = AddPaymentMethod(shop.organization_id);
      for (const entities::OrderItem& line : lines) {
        // One cent per line; the shares need not add up to the payment's amount of 100 for the
        // relations to be loaded.
        payment.payment_order_items.push_back(Share(line.id, Cents(1)));
      }
      CreatedPayment(shop, payment);
    }
    return order;
  };
  // Lists through an executor that counts the statements it passes on and answers that count. The
  // page limit of 100 is above the 11 orders used, so a single page holds them all. The contents
  // are checked along the way, because a low count would prove nothing if relations were left out.
  auto list_statements = [&](const Shop& shop, std::size_t orders, int items) {
    CountingExecutor counting(*db_);
    const util::Result<repository::Page<entities::Order>> page =
        orders_->List(counting, OrderFilter{.scope = Scope(shop.organization_id)}, 100, 0);
    EXPECT_TRUE(page.ok()) << page.error().message;
    // There are no rows to look at after a failed read; the failure is already recorded above.
    if (!page.ok()) return -1;
    EXPECT_EQ(page->rows.size(), orders);
    // A page reads what its answer shows: the lines with their names.
    for (const entities::Order& order : page->rows) {
      // The list leaves out the outlet and the payments, while GetWithRelations loads both.
      EXPECT_FALSE(order.outlet.has_value());
      EXPECT_EQ(order.order_items.size(), static_cast<std::size_t>(items));
      for (const entities::OrderItem& item : order.order_items) {
        EXPECT_TRUE(item.product.has_value() && item.product_variant.has_value());
        // The presence is tested again because EXPECT above does not stop the test, and reading an
        // empty optional would be undefined.
        EXPECT_FALSE(item.product.has_value() && item.product->name.empty());
        EXPECT_FALSE(item.product_variant.has_value() && item.product_variant->name.empty());
      }
      EXPECT_TRUE(order.payments.empty());
    }
    return counting.statements();
  };
  // The same count for a single order with all relations; payments is how many payments the order
  // was given.
  auto get_statements = [&](const Shop& shop, const entities::Order& order, int payments) {
    CountingExecutor counting(*db_);
    const util::Result<entities::Order> got =
        orders_->GetWithRelations(counting, Scope(shop.organization_id), order.id);
    EXPECT_TRUE(got.ok());
    if (got.ok()) {
      EXPECT_TRUE(got->outlet.has_value());
      EXPECT_EQ(got->payments.size(), static_cast<std::size_t>(payments));
      for (const entities::Payment& payment : got->payments) {
        EXPECT_TRUE(payment.payment_method.has_value());
        // Each payment was given one share per line, so the two sizes must agree; fewer would mean
        // shares attached to the wrong payment or lost.
        EXPECT_EQ(payment.payment_order_items.size(), got->order_items.size());
      }
    }
    return counting.statements();
  };
  // Counts the read made for an answer; its fixed cost of two statements is checked at the end of
  // the test.
  auto answer_statements = [&](const Shop& shop, const entities::Order& order) {
    CountingExecutor counting(*db_);
    EXPECT_TRUE(orders_->GetForAnswer(counting, Scope(shop.organization_id), order.id).ok());
    return counting.statements();
  };

  const Shop small = SeedShop();
  // The smallest case: one order, one line, one payment. The large shop below has 11 orders with 3
  // lines and 2 payments each, hence 33 lines and 22 payments.
  const entities::Order single = add_order(small, 1, 1);
  const Shop large = SeedShop();
  std::vector<entities::Order> many;
  for (int i = 0; i < 11; ++i) many.push_back(add_order(large, 3, 2));

  // Compares the two shops with each other and not with a fixed number, so a read may gain a
  // statement as long as the count does not grow with the rows.
  EXPECT_EQ(list_statements(large, 11, 3), list_statements(small, 1, 1));
  EXPECT_EQ(get_statements(large, many.front(), 2), get_statements(small, single, 1));
  EXPECT_EQ(answer_statements(large, many.front()), answer_statements(small, single));
  // The answer's order and its named lines: two statements.
  EXPECT_EQ(answer_statements(small, single), 2);
}

// The outlet's orders come back oldest first, the reverse of List, and with their own relations
// loaded.
TEST_F(OrderRepositoryTest, TheOutletIsReadWithItsOrders) {
  const Shop shop = SeedShop();
  const entities::Order first = CreatedOrder(shop);
  CreatedItems(shop.organization_id, {NewItem(first, shop.product_id)});
  // The clock stands still otherwise, and two orders with the same created_at would have no
  // defined first and second by time.
  clock_->Set(clock_->Now() + std::chrono::seconds(1));
  const entities::Order second = CreatedOrder(shop);
  // An order of the same organization at another outlet. It must stay out of the answer, which the
  // size of 2 checks.
  entities::Order elsewhere = NewOrder(shop);
  elsewhere.outlet_id = AddOutlet(shop.organization_id);
  Created(elsewhere);

  const util::Result<repository::OutletWithOrders> read =
      outlets_->GetWithOrders(*db_, util::OrganizationScope(shop.organization_id), shop.outlet_id);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(read->outlet.id, shop.outlet_id);
  ASSERT_EQ(read->orders.size(), 2u);
  EXPECT_EQ(read->orders[0].id, first.id);
  EXPECT_EQ(read->orders[1].id, second.id);
  ASSERT_EQ(read->orders[0].order_items.size(), 1u);
  // The relations of the orders are loaded too: the product of a line and the outlet of the order.
  EXPECT_TRUE(read->orders[0].order_items.front().product.has_value());
  EXPECT_TRUE(read->orders[0].outlet.has_value());
}

// ---- list --------------------------------------------------------------------

TEST_F(OrderRepositoryTest, ListFiltersPagesAndPutsTheNewestFirst) {
  // Five orders are seeded so that each filter picks a known subset, then the same five are seeded
  // for another organization. Filters, pages and totals are then checked against the fixed order
  // worked out from the seeds.
  const Shop shop = SeedShop();
  const util::Uuid second_outlet = AddOutlet(shop.organization_id);
  const util::Uuid cashier = util::Uuid::NewV4();
  const util::Uuid customer = util::Uuid::NewV4();
  struct Seed {
    const char* at;
    util::Uuid outlet_id;
    util::Uuid user_id;
    std::optional<util::Uuid> customer_id;
    const char* order_type;
    const char* status;
    const char* payment_status;
    bool is_void;
    bool is_refund;
    const char* number;
  };
  // o3 and o4 share their instant: id breaks the tie.
  const std::vector<Seed> seeds = {
      {"2025-03-01T00:00:00Z", shop.outlet_id, user_id_, customer, "dine_in", "pending", "pending",
       false, false, "ORD/202503/000001"},
      {"2025-03-02T12:00:00Z", shop.outlet_id, cashier, std::nullopt, "takeout", "completed",
       "completed", false, false, "ORD/202503/000002"},
      {"2025-03-03T00:00:00Z", second_outlet, user_id_, customer, "delivery", "cancelled",
       "pending", true, false, "ORD/202503/000001"},
      {"2025-03-03T00:00:00Z", second_outlet, cashier, std::nullopt, "takeout", "completed",
       "completed", false, true, "ORD/202503/000002"},
      {"2025-03-31T23:00:00Z", shop.outlet_id, user_id_, std::nullopt, "dine_in", "pending",
       "partial-refunded", false, false, "ORD/202503/000003"},
  };
  auto seed = [&](const Seed& s, const util::Uuid& organization_id, const util::Uuid& outlet_id) {
    // created_at is taken from the clock, and the date filters and the sorting work on it, so the
    // clock is set before the order is created.
    clock_->Set(At(s.at));
    entities::Order order = NewOrder(shop);
    // Organization and outlet are parameters, apart from the seed, so the same seeds can be
    // written for a second organization with that one's outlets.
    order.organization_id = organization_id;
    order.outlet_id = outlet_id;
    order.user_id = s.user_id;
    order.customer_id = s.customer_id;
    order.order_type = s.order_type;
    order.status = s.status;
    order.payment_status = s.payment_status;
    order.is_void = s.is_void;
    order.is_refund = s.is_refund;
    // Numbers repeat between the two outlets, which the per-outlet uniqueness allows; that gives
    // the search for 000001 two matches, o1 and o3.
    order.order_number = s.number;
    return Created(order).id;
  };
  std::vector<util::Uuid> ids;
  // Pushed in the order of the seeds, so ids[0] is the first seed and ids[4] the last.
  for (const Seed& s : seeds) ids.push_back(seed(s, shop.organization_id, s.outlet_id));
  // The same orders in another organization: never listed for the first.
  const Shop other = SeedShop();
  const util::Uuid other_second_outlet = AddOutlet(other.organization_id);
  std::vector<util::Uuid> other_ids;
  for (const Seed& s : seeds) {
    // Maps the shop's first outlet to the other organization's first and the second to its second,
    // so the repeated numbers do not collide there either.
    const util::Uuid& outlet_id =
        s.outlet_id == shop.outlet_id ? other.outlet_id : other_second_outlet;
    other_ids.push_back(seed(s, other.organization_id, outlet_id));
  }

  const util::Uuid o1 = ids[0], o2 = ids[1], o5 = ids[4];
  // o3 and o4 have the same created_at, so the larger id is listed first. Which one that is
  // changes from run to run because ids are random, hence max and min.
  const util::Uuid tie_first = std::max(ids[2], ids[3]);
  const util::Uuid tie_second = std::min(ids[2], ids[3]);
  const util::Uuid o3 = ids[2], o4 = ids[3];
  // Sorts a chosen subset by filtering the known full order, so the cases can name their ids in
  // whatever order reads well.
  auto newest_first = [&](std::vector<util::Uuid> chosen) {
    const std::vector<util::Uuid> order = {o5, tie_first, tie_second, o2, o1};
    std::vector<util::Uuid> sorted;
    for (const util::Uuid& id : order) {
      if (std::find(chosen.begin(), chosen.end(), id) != chosen.end()) sorted.push_back(id);
    }
    return sorted;
  };

  struct Case {
    const char* label;
    // Changes a filter that already carries the organization, so a case states just what it adds.
    std::function<void(OrderFilter&)> narrow;
    std::vector<util::Uuid> ids;  // in any order; the list is newest first
  };
  const std::vector<Case> cases = {
      {"no filter", [](OrderFilter&) {}, {o1, o2, o3, o4, o5}},
      {"outlet", [&](OrderFilter& f) { f.outlet_id = second_outlet; }, {o3, o4}},
      {"user", [&](OrderFilter& f) { f.user_id = user_id_; }, {o1, o3, o5}},
      {"customer", [&](OrderFilter& f) { f.customer_id = customer; }, {o1, o3}},
      {"order type", [](OrderFilter& f) { f.order_type = "takeout"; }, {o2, o4}},
      {"status", [](OrderFilter& f) { f.status = "completed"; }, {o2, o4}},
      {"payment status", [](OrderFilter& f) { f.payment_status = "partial-refunded"; }, {o5}},
      {"void", [](OrderFilter& f) { f.is_void = true; }, {o3}},
      {"not void", [](OrderFilter& f) { f.is_void = false; }, {o1, o2, o4, o5}},
      {"refunded", [](OrderFilter& f) { f.is_refund = true; }, {o4}},
      {"from, inclusive",
       [](OrderFilter& f) { f.date_from = At("2025-03-03T00:00:00Z"); },
       {o3, o4, o5}},
      {"to, inclusive", [](OrderFilter& f) { f.date_to = At("2025-03-02T12:00:00Z"); }, {o1, o2}},
      {"from and to",
       [](OrderFilter& f) {
         // Both bounds are the exact instants of stored orders, o2 at the lower end and o3 and o4
         // at the upper, so an exclusive bound would lose rows.
         f.date_from = At("2025-03-02T12:00:00Z");
         f.date_to = At("2025-03-03T00:00:00Z");
       },
       {o2, o3, o4}},
      {"search", [](OrderFilter& f) { f.search = "000001"; }, {o1, o3}},
      {"search in any letter case",
       [](OrderFilter& f) { f.search = "ord/2025"; },
       {o1, o2, o3, o4, o5}},
      {"search without a match", [](OrderFilter& f) { f.search = "999"; }, {}},
      {"several filters",
       [&](OrderFilter& f) {
         // The filters are combined with "and": the user has o1, o3 and o5, and the status and the
         // outlet each rule out o3, which is cancelled and at the second outlet.
         f.user_id = user_id_;
         f.status = "pending";
         f.outlet_id = shop.outlet_id;
       },
       {o1, o5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OrderFilter filter{.scope = Scope(shop.organization_id)};
    c.narrow(filter);
    // The limit is above the number of seeds, so the whole result is on one page and paging plays
    // no part in these cases.
    const util::Result<repository::Page<entities::Order>> page =
        orders_->List(*db_, filter, 100, 0);
    ASSERT_TRUE(page.ok()) << page.error().message;
    std::vector<util::Uuid> listed;
    for (const entities::Order& order : page->rows) listed.push_back(order.id);
    EXPECT_EQ(listed, newest_first(c.ids));
    // The total counts the matches and not the rows of the page; with one page the two agree.
    EXPECT_EQ(page->total, static_cast<std::int64_t>(c.ids.size()));
    // Count must read the filter in the same way as List, otherwise the total shown and the rows
    // would drift apart.
    const util::Result<std::int64_t> count = orders_->Count(*db_, filter);
    ASSERT_TRUE(count.ok()) << count.error().message;
    EXPECT_EQ(*count, page->total);
  }

  struct PageCase {
    int limit;
    std::int64_t offset;
    // In the exact order expected, unlike the ids of Case: paging is meaningless without a fixed
    // order.
    std::vector<util::Uuid> ids;
  };
  // Five orders in pages of two: offset 4 leaves the single o1, and offset 10 lies past the end
  // and gives an empty page. The tie between o3 and o4 falls across the first two pages, so
  // without the id as tie-breaker one of them could appear twice and the other be lost.
  const std::vector<PageCase> pages = {
      {2, 0, {o5, tie_first}}, {2, 2, {tie_second, o2}}, {2, 4, {o1}}, {2, 10, {}}};
  for (const PageCase& p : pages) {
    SCOPED_TRACE("offset " + std::to_string(p.offset));
    const util::Result<repository::Page<entities::Order>> page =
        orders_->List(*db_, OrderFilter{.scope = Scope(shop.organization_id)}, p.limit, p.offset);
    ASSERT_TRUE(page.ok()) << page.error().message;
    std::vector<util::Uuid> listed;
    for (const entities::Order& order : page->rows) listed.push_back(order.id);
    EXPECT_EQ(listed, p.ids);
    // The total stays 5 on each page, including the empty one past the end.
    EXPECT_EQ(page->total, 5);
  }

  // The counterpart for the second organization: five orders as well, each of them its own.
  const util::Result<repository::Page<entities::Order>> theirs =
      orders_->List(*db_, OrderFilter{.scope = Scope(other.organization_id)}, 100, 0);
  ASSERT_TRUE(theirs.ok()) << theirs.error().message;
  EXPECT_EQ(theirs->total, 5);
  for (const entities::Order& order : theirs->rows) {
    EXPECT_NE(std::find(other_ids.begin(), other_ids.end(), order.id), other_ids.end());
  }
}

// ---- tenancy -----------------------------------------------------------------

TEST_F(OrderRepositoryTest, AnotherOrganizationsOrderItemOrPaymentIsNotFoundChangedOrDeleted) {
  // A shop's order, item and payment are addressed with another organization's scope, and also
  // within the shop under the wrong order's lock. Each attempt has to look as if the row did not
  // exist, and the rows must stay as they were.
  const Shop shop = SeedShop();
  const Shop stranger = SeedShop();
  const util::Uuid& org = shop.organization_id;
  const util::Uuid& them = stranger.organization_id;
  const entities::Order order = CreatedOrder(shop);
  // A second order of the same organization. Its lock can be taken, so the cases that use it test
  // whether an item write also checks that the line belongs to the locked order.
  const entities::Order sibling = CreatedOrder(shop);
  const entities::OrderItem item = CreatedItems(org, {NewItem(order, shop.product_id)}).front();
  const entities::OrderItem sibling_item =
      CreatedItems(org, {NewItem(sibling, shop.product_id)}).front();
  entities::Payment payment = NewPayment(shop, order, Cents(300));
  // Gives the payment a share, so the attempts on payments can also be checked against a row in
  // payment_order_items.
  payment.payment_order_items.push_back(Share(item.id, Cents(300)));
  payment = CreatedPayment(shop, payment);

  // The four rows as JSON, taken before the first attempt; unchanged compares with this same order
  // of entries.
  const std::vector<std::string> stored = {
      StoredRow("orders", order.id), StoredRow("order_items", item.id),
      StoredRow("payments", payment.id),
      StoredRow("payment_order_items", payment.payment_order_items.front().id)};
  // Handed to the helper together with the cases. The rows show updates and deletes, while the
  // counts also show rows that were added, such as an item or payment inserted by a create that
  // should have been refused.
  auto unchanged = [&] {
    EXPECT_EQ(StoredRow("orders", order.id), stored[0]);
    EXPECT_EQ(StoredRow("order_items", item.id), stored[1]);
    EXPECT_EQ(StoredRow("payments", payment.id), stored[2]);
    EXPECT_EQ(StoredRow("payment_order_items", payment.payment_order_items.front().id), stored[3]);
    EXPECT_EQ(
        Count("SELECT COUNT(*) AS count FROM order_items WHERE order_id = $1", {db::P(order.id)}),
        1);
    EXPECT_EQ(
        Count("SELECT COUNT(*) AS count FROM payments WHERE order_id = $1", {db::P(order.id)}), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM payment_order_items s JOIN payments p "
                    "ON p.id = s.payment_id WHERE p.order_id = $1",
                    {db::P(order.id)}),
              1);
  };
  // Answers an error when a read that should find nothing found something.
  auto nothing = [](bool found) { return found ? util::Status(util::Error("found")) : util::Ok(); };
  // Takes its argument by value and works for orders, items and payments alike, since all three
  // have a status. The original stays as it was for the cases that follow.
  auto changed = [](auto row) {
    row.status = "changed";
    return row;
  };

  testsupport::ExpectAnsweredAsUnknown(
      {
          {"order GetByID",
           [&] { return StatusOf(orders_->GetByID(*db_, Scope(them), order.id)); }},
          {"order GetByIDForUpdate",
           [&] {
             // The read takes a row lock, which lasts as long as its transaction, so it gets one
             // here.
             return db_->InTransaction([&](db::Executor& tx) -> util::Status {
               return StatusOf(orders_->GetByIDForUpdate(tx, Scope(them), order.id));
             });
           }},
          {"order GetWithRelations",
           [&] { return StatusOf(orders_->GetWithRelations(*db_, Scope(them), order.id)); }},
          // Every change needs the order's lock, which another organization
          // cannot take.
          {"order Update",
           [&] {
             entities::Order copy = changed(order);
             // UpdateOrder locks by the copy's organization, so this asks for the shop's order
             // under the stranger's id and fails at the lock.
             copy.organization_id = them;
             copy.outlet_id = stranger.outlet_id;
             return UpdateOrder(copy);
           }},
          {"order Update onto another organization's outlet",
           [&] {
             entities::Order copy = changed(order);
             // The organization stays the right one and the lock is granted, so here Update itself
             // has to refuse the foreign outlet.
             copy.outlet_id = stranger.outlet_id;
             return UpdateOrder(copy);
           }},
          {"order VoidOrderWithStatus",
           [&] {
             // WithLocked fails before the callback runs. The calls inside this and the following
             // cases document which change is kept out; were the lock granted, they would alter
             // the row and unchanged would notice.
             return WithLocked(them, order.id, [&](db::Executor& tx, LockedOrder& locked) {
               return orders_->VoidOrderWithStatus(tx, locked, "cancelled", "x", user_id_);
             });
           }},
          {"order VoidOrder",
           [&] {
             return WithLocked(them, order.id, [&](db::Executor& tx, LockedOrder& locked) {
               return orders_->VoidOrder(tx, locked, "x", user_id_);
             });
           }},
          {"order RefundOrder",
           [&] {
             return WithLocked(them, order.id, [&](db::Executor& tx, LockedOrder& locked) {
               return orders_->RefundOrder(tx, locked, "x", user_id_);
             });
           }},
          {"order UpdatePaymentStatus",
           [&] {
             return WithLocked(them, order.id, [&](db::Executor& tx, LockedOrder& locked) {
               return orders_->UpdatePaymentStatus(tx, locked, "completed");
             });
           }},
          {"order UpdateStatus",
           [&] {
             return WithLocked(them, order.id, [&](db::Executor& tx, LockedOrder& locked) {
               return orders_->UpdateStatus(tx, locked, "completed");
             });
           }},
          {"order MarkFullyPaid",
           [&] {
             return WithLocked(them, order.id, [&](db::Executor& tx, LockedOrder& locked) {
               return orders_->MarkFullyPaid(tx, locked);
             });
           }},
          {"order GetByOrderNumber",
           [&] {
             return StatusOf(
                 orders_->GetByOrderNumber(*db_, Scope(them), shop.outlet_id, order.order_number));
           }},
          {"order ExistsByOrderNumber",
           [&] {
             // Exists answers false for another organization's number and gives no error. nothing
             // turns false into ok and true into a failure. The four cases that answer emptiness
             // in this way carry a trailing false.
             const util::Result<bool> exists = orders_->ExistsByOrderNumber(
                 *db_, Scope(them), shop.outlet_id, order.order_number);
             return exists.ok() ? nothing(*exists) : exists.error();
           },
           false},
          {"order Delete",
           [&] {
             return WithLocked(them, order.id, [&](db::Executor& tx, LockedOrder& locked) {
               // Delete takes the handle by move, as there is no row left to hold afterwards;
               // locked must not be used after this call.
               return orders_->Delete(tx, std::move(locked));
             });
           }},
          {"outlet GetWithOrders",
           [&] {
             return StatusOf(
                 outlets_->GetWithOrders(*db_, util::OrganizationScope(them), shop.outlet_id));
           }},
          {"items CreateMany into the order",
           [&] {
             // The product belongs to the stranger, so nothing but the order is foreign to the
             // caller.
             std::vector<entities::OrderItem> added = {NewItem(order, stranger.product_id)};
             return CreateItems(them, added);
           }},
          {"items CreateMany of another organization's product",
           [&] {
             // One product is the shop's own and one is not. The whole batch must be refused; a
             // stored first line would raise the item count checked by unchanged.
             std::vector<entities::OrderItem> added = {NewItem(order, shop.product_id),
                                                       NewItem(order, stranger.product_id)};
             return CreateItems(org, added);
           }},
          {"item GetByID", [&] { return StatusOf(items_->GetByID(*db_, Scope(them), item.id)); }},
          {"items GetByOrderID",
           [&] {
             // Lines of an order in another organization come back as an empty list, the same as
             // for an order without lines.
             const auto found = items_->GetByOrderID(*db_, Scope(them), order.id);
             return found.ok() ? nothing(!found->empty()) : found.error();
           },
           false},
          {"item Update",
           [&] {
             entities::OrderItem copy = changed(item);
             return UpdateItem(them, copy);
           }},
          {"item Update onto another organization's product",
           [&] {
             entities::OrderItem copy = changed(item);
             // The order and the item are the caller's own and the lock is granted; the product
             // alone belongs to someone else.
             copy.product_id = stranger.product_id;
             return UpdateItem(org, copy);
           }},
          {"item UpdateStatus",
           [&] {
             return WithLocked(them, order.id, [&](db::Executor& tx, LockedOrder& locked) {
               return items_->UpdateStatus(tx, locked, item.id, "cancelled");
             });
           }},
          {"item Delete",
           [&] {
             return WithLocked(them, order.id, [&](db::Executor& tx, LockedOrder& locked) {
               return items_->Delete(tx, locked, item.id);
             });
           }},
          {"item RefundOrderItem",
           [&] {
             return WithLocked(them, order.id, [&](db::Executor& tx, LockedOrder& locked) {
               return items_->RefundOrderItem(tx, locked, item.id, 1, "x", Cents(100), user_id_);
             });
           }},
          {"item VoidOrderItems", [&] { return VoidUnit(them, order.id, item.id); }},
          // The lock of one order changes only its own lines.
          {"item Update under another order's lock",
           [&] {
             entities::OrderItem copy = changed(item);
             // Makes UpdateItem lock the sibling order, while the copy's id still names a line of
             // the first one.
             copy.order_id = sibling.id;
             return UpdateItem(org, copy);
           }},
          {"item UpdateStatus under another order's lock",
           [&] {
             return WithLocked(org, sibling.id, [&](db::Executor& tx, LockedOrder& locked) {
               return items_->UpdateStatus(tx, locked, item.id, "cancelled");
             });
           }},
          {"item Delete under another order's lock",
           [&] {
             return WithLocked(org, sibling.id, [&](db::Executor& tx, LockedOrder& locked) {
               return items_->Delete(tx, locked, item.id);
             });
           }},
          {"item RefundOrderItem under another order's lock",
           [&] {
             return WithLocked(org, sibling.id, [&](db::Executor& tx, LockedOrder& locked) {
               return items_->RefundOrderItem(tx, locked, item.id, 1, "x", Cents(100), user_id_);
             });
           }},
          {"item VoidOrderItems under another order's lock",
           [&] { return VoidUnit(org, sibling.id, item.id); }},
          {"payment Create on the order",
           [&] {
             // Uses the stranger's own payment method, so the order is the one thing that does not
             // belong to the caller.
             entities::Payment added = NewPayment(stranger, order, Cents(100));
             return payments_->Create(*db_, them, added);
           }},
          {"payment Create paying another order's item",
           [&] {
             entities::Payment added = NewPayment(shop, order, Cents(100));
             // The item belongs to the same organization but to another order than the one being
             // paid. The payment must not be stored without the share either, which the payment
             // count checks.
             added.payment_order_items.push_back(Share(sibling_item.id, Cents(100)));
             return payments_->Create(*db_, org, added);
           }},
          {"payment GetByID", [&] { return StatusOf(payments_->GetByID(*db_, them, payment.id)); }},
          {"payments GetByOrderID",
           [&] {
             const auto found = payments_->GetByOrderID(*db_, them, order.id);
             return found.ok() ? nothing(!found->empty()) : found.error();
           },
           false},
          {"payments GetTotalPaidByOrderID",
           [&] {
             // Zero is also the total of an order without payments, so the answer gives nothing
             // away about the shop's order.
             const auto paid = payments_->GetTotalPaidByOrderID(*db_, them, order.id);
             return paid.ok() ? nothing(*paid != util::Money()) : paid.error();
           },
           false},
          {"payment Update",
           [&] {
             entities::Payment copy = changed(payment);
             return payments_->Update(*db_, them, copy);
           }},
          {"payment UpdateStatus",
           [&] { return payments_->UpdateStatus(*db_, them, payment.id, "refunded"); }},
          {"payment RefundPayment",
           [&] {
             // The full amount of the payment, so it is not the amount that leads to the refusal.
             return payments_->RefundPayment(*db_, them, payment.id, Cents(300), "x", user_id_);
           }},
          {"payment Delete", [&] { return payments_->Delete(*db_, them, payment.id); }},
      },
      "record not found", unchanged);
}

// Each refund of a line adds to what it holds and sets its flags from the
// sum; one past the line's quantity changes nothing.
TEST_F(OrderRepositoryTest, ItemRefundsAddUpToTheLinesQuantityAndNoFurther) {
  const Shop shop = SeedShop();
  const util::Uuid& org = shop.organization_id;
  const entities::Order order = CreatedOrder(shop);
  entities::OrderItem line = NewItem(order, shop.product_id);
  // Three units, so that a first refund of two leaves one and the flag for a partial refund can be
  // seen before the full one.
  line.quantity = 3;
  const entities::OrderItem item = CreatedItems(org, {line}).front();
  // The reason carries the quantity, r2 or r1, so the stored text shows which refund was the last
  // to write the row.
  const auto refund = [&](std::int64_t quantity, std::int64_t cents) {
    return WithLocked(org, order.id, [&](db::Executor& tx, LockedOrder& locked) {
      return items_->RefundOrderItem(tx, locked, item.id, quantity, "r" + std::to_string(quantity),
                                     Cents(cents), user_id_);
    });
  };
  // Puts the columns into one line of text for a single comparison. concat_ws prints a boolean as
  // t or f, unlike a cast to text, which gives true or false as in the void test.
  const std::string columns =
      "SELECT concat_ws('|', refund_quantity, refund_amount, is_partially_refunded, "
      "is_fully_refunded, refund_reason, refunded_by, status) AS line "
      "FROM order_items WHERE id = $1";
  const auto stored = [&] {
    const util::Result<db::Rows> rows = db_->Exec(columns, {db::P(item.id)});
    EXPECT_TRUE(rows.ok() && rows->size() == 1);
    return rows.ok() && rows->size() == 1 ? (*rows)[0].Text("line") : std::string();
  };
  const std::string user = user_id_.ToString();
  ASSERT_TRUE(refund(2, 900).ok());
  // Two of three units: partial, not full. The status stays pending, as a refund does not cancel
  // the line.
  EXPECT_EQ(stored(), "2|9.00|t|f|r2|" + user + "|pending");
  // The amount is added as given and not worked out from the price: 9.00 + 1.50 = 10.50, though a
  // unit costs 4.50.
  ASSERT_TRUE(refund(1, 150).ok());
  // 2 + 1 reaches the quantity of 3, so the full flag is set and the partial one is cleared again.
  // The reason is replaced by the later one.
  EXPECT_EQ(stored(), "3|10.50|f|t|r1|" + user + "|pending");
  // A fourth unit would make 3 + 1 = 4 out of 3. The refusal is the not-found error, and the row
  // keeps its quantity, amount and reason.
  const util::Status past = refund(1, 100);
  ASSERT_FALSE(past.ok());
  EXPECT_TRUE(past.error().IsNotFound()) << past.error().message;
  EXPECT_EQ(stored(), "3|10.50|f|t|r1|" + user + "|pending");
}

// ---- voids -------------------------------------------------------------------

TEST_F(OrderRepositoryTest, LinesAreVoidedUnitByUnitAndNeverPastTheirQuantity) {
  // Both lines start with two units. A void adds to the refund columns and cancels the line while
  // leaving its quantity alone, and a request past the units left is skipped for that line without
  // failing the statement.
  const Shop shop = SeedShop();
  const entities::Order order = CreatedOrder(shop);
  const std::vector<entities::OrderItem> items = CreatedItems(
      shop.organization_id, {NewItem(order, shop.product_id), NewItem(order, shop.product_id)});
  const util::Uuid& first = items[0].id;
  const util::Uuid& second = items[1].id;
  // Voids units of the lines (id, units) in one statement; answers the lines changed.
  const auto void_units = [&](const std::vector<std::pair<util::Uuid, std::int64_t>>& units,
                              const std::string& reason) {
    std::vector<repository::LineVoid> voids;
    // The refunded amount follows the units at NewItem's price, so two units are 900 cents.
    for (const auto& [id, quantity] : units) voids.push_back({id, quantity, Cents(450 * quantity)});
    std::vector<util::Uuid> changed;
    const util::Status done =
        WithLocked(shop.organization_id, order.id, [&](db::Executor& tx, LockedOrder& locked) {
          util::Result<std::vector<util::Uuid>> voided =
              items_->VoidOrderItems(tx, locked, voids, reason, user_id_);
          if (!voided.ok()) return util::Status(voided.error());
          // Filled from inside the transaction's callback; it stays empty when the callback fails
          // before this point.
          changed = *voided;
          return util::Ok();
        });
    EXPECT_TRUE(done.ok()) << done.error().message;
    // The repository's answer is treated as a set: both sides are sorted, so the order in which
    // lines were changed does not matter.
    std::sort(changed.begin(), changed.end());
    return changed;
  };
  // Reads one line as text. The flags are cast, so they print as true and false here.
  const auto voided = [&](const util::Uuid& id) -> std::string {
    const util::Result<db::Rows> rows = db_->Exec(
        "SELECT concat_ws('|', quantity, refund_quantity, refund_amount, "
        "is_partially_refunded::text, is_fully_refunded::text, status, refund_reason, "
        "refunded_by) AS line FROM order_items WHERE id = $1",
        {db::P(id)});
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    return rows.ok() && !rows->empty() ? (*rows)[0].Text("line") : "<missing>";
  };
  const std::string user = user_id_.ToString();
  const auto sorted = [](std::vector<util::Uuid> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  };

  // One statement with different units per line: the first line is voided in part, the second in
  // full.
  EXPECT_EQ(void_units({{first, 1}, {second, 2}}, "first"), sorted({first, second}));
  // One of two units is enough to set the status to cancelled; quantity stays 2 and the void shows
  // in the refund columns.
  EXPECT_EQ(voided(first), "2|1|4.50|true|false|cancelled|first|" + user);
  EXPECT_EQ(voided(second), "2|2|9.00|false|true|cancelled|first|" + user);
  // One unit of the first line is left, none of the second: past them, nothing changes.
  EXPECT_EQ(void_units({{first, 2}, {second, 1}}, "past"), std::vector<util::Uuid>{});
  // The reason is still "first", which shows that the refused call has not written to the row at
  // all.
  EXPECT_EQ(voided(first), "2|1|4.50|true|false|cancelled|first|" + user);
  EXPECT_EQ(voided(second), "2|2|9.00|false|true|cancelled|first|" + user);
  // A line within its units is changed, the one past them is left out.
  EXPECT_EQ(void_units({{first, 1}, {second, 1}}, "last"), std::vector<util::Uuid>{first});
  // 1 + 1 fills the two units, so partial turns into full, the amounts add up to 9.00 and the
  // reason becomes the last one.
  EXPECT_EQ(voided(first), "2|2|9.00|false|true|cancelled|last|" + user);
  EXPECT_EQ(voided(second), "2|2|9.00|false|true|cancelled|first|" + user);
}

// ---- payments ----------------------------------------------------------------

TEST_F(OrderRepositoryTest, TheTotalPaidCountsCompletedPaymentsOnly) {
  // Payments are created as completed; those that should not count are then refunded through the
  // repository, so the total is tested on the state a real refund leaves.
  const Shop shop = SeedShop();
  struct Case {
    const char* label;
    std::vector<std::int64_t> completed;  // cents
    std::vector<std::int64_t> refunded;   // cents
    std::int64_t paid;
  };
  // Where a payment was refunded, its whole amount drops out: 1050 and a refunded 425 leave 1050,
  // while two completed ones give 1050 + 425 = 1475.
  const std::vector<Case> cases = {
      {"no payments", {}, {}, 0},
      {"two completed", {1050, 425}, {}, 1475},
      {"one refunded", {1050}, {425}, 1050},
      {"refunded only", {}, {1050}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new order for each case, so the payments of earlier cases do not add to the total.
    const entities::Order order = CreatedOrder(shop);
    for (const std::int64_t cents : c.completed) {
      CreatedPayment(shop, NewPayment(shop, order, Cents(cents)));
    }
    for (const std::int64_t cents : c.refunded) {
      const entities::Payment payment = CreatedPayment(shop, NewPayment(shop, order, Cents(cents)));
      // Moves the clock past the creation time; otherwise refunded_at and updated_at would pass
      // even if they were set to the time of creation.
      clock_->Set(clock_->Now() + std::chrono::minutes(5));
      ASSERT_TRUE(payments_
                      ->RefundPayment(*db_, shop.organization_id, payment.id, Cents(cents),
                                      "returned", user_id_)
                      .ok());
      const util::Result<entities::Payment> refunded =
          payments_->GetByID(*db_, shop.organization_id, payment.id);
      ASSERT_TRUE(refunded.ok()) << refunded.error().message;
      // RefundPayment gets no status as argument; refunding is what changes the payment from
      // completed to refunded.
      EXPECT_EQ(refunded->status, "refunded");
      EXPECT_EQ(refunded->refund_amount, Cents(cents));
      EXPECT_EQ(refunded->refund_reason, "returned");
      EXPECT_EQ(refunded->refunded_at, clock_->Now());
      EXPECT_EQ(refunded->refunded_by, user_id_);
      EXPECT_EQ(refunded->updated_at, clock_->Now());
    }
    const util::Result<util::Money> paid =
        payments_->GetTotalPaidByOrderID(*db_, shop.organization_id, order.id);
    ASSERT_TRUE(paid.ok()) << paid.error().message;
    EXPECT_EQ(*paid, Cents(c.paid));
  }
}

// ---- product lock ------------------------------------------------------------

class OrderItemProductLockTest : public OrderRepositoryTest {
 protected:
  // The base returns early without a database, so db_ is tested again before rows are inserted.
  // order_ is stored without items, which lets the tests count items of the product and of the
  // order from zero.
  void SetUp() override {
    OrderRepositoryTest::SetUp();
    if (db_ == nullptr) return;
    shop_ = SeedShop();
    order_ = CreatedOrder(shop_);
  }

  // Builds the processor whose DeleteProduct is run against the item writes. It shares db_ and the
  // repositories with the fixture, and a test needs to build it just once, before starting its
  // thread.
  processor::ProductProcessorImpl Processor() const {
    return processor::ProductProcessorImpl(db_, products_, categories_, variants_);
  }

  // Tries, from another connection and without waiting, the lock an update of
  // the product's non-key columns takes: a share lock refuses it, the key
  // share lock of a foreign-key check does not.
  util::Status TryUpdateLock(const util::Uuid& product_id) const {
    // NOWAIT makes PostgreSQL answer with an error at once if the lock is held. When the lock is
    // free it is taken and released again with this single statement, so the probe does not
    // disturb the code under test.
    return db::ExecOnly(*db_, "SELECT 1 FROM products WHERE id = $1 FOR NO KEY UPDATE NOWAIT",
                        {db::P(product_id)});
  }

  // Held by shared_ptr because the processor is built from them. They use clock_ of the base
  // class, which is constructed before these members.
  const std::shared_ptr<repository::ProductRepositoryImpl> products_ =
      std::make_shared<repository::ProductRepositoryImpl>(clock_);
  const std::shared_ptr<repository::CategoryRepositoryImpl> categories_ =
      std::make_shared<repository::CategoryRepositoryImpl>(clock_);
  const std::shared_ptr<repository::ProductVariantRepositoryImpl> variants_ =
      std::make_shared<repository::ProductVariantRepositoryImpl>(clock_);
  Shop shop_;
  entities::Order order_;
};

// Two new items name two products, and a third product is left out. While the items' transaction
// is open, the first two must be locked and the third free.
TEST_F(OrderItemProductLockTest, CreateManyShareLocksEveryProductItNames) {
  const util::Uuid second = AddProduct(shop_);
  const util::Uuid untouched = AddProduct(shop_);
  const util::Status run = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    std::vector<entities::OrderItem> items = {NewItem(order_, shop_.product_id),
                                              NewItem(order_, second)};
    util::Result<LockedOrder> locked =
        orders_->GetByIDForUpdate(tx, Scope(shop_.organization_id), order_.id);
    if (!locked.ok()) return locked.error();
    if (util::Status created = items_->CreateMany(tx, *locked, items); !created.ok()) {
      return created;
    }
    // Probed inside the callback, because the locks are released when the transaction ends and
    // would look free afterwards.
    for (const util::Uuid& product : {shop_.product_id, second}) {
      const util::Status other = TryUpdateLock(product);
      // Split into two branches because a status that is ok has no error to read the code from.
      if (other.ok()) {
        ADD_FAILURE() << "a product named by a new item was free";
      } else {
        // 55P03 is PostgreSQL's lock_not_available, so the refusal comes from the held lock and
        // not from some other failure of the statement.
        EXPECT_EQ(other.error().sqlstate, "55P03") << other.error().message;
      }
    }
    // The counter-check: this product is free, so the locks are on the named rows and not on the
    // whole table.
    const util::Status free = TryUpdateLock(untouched);
    EXPECT_TRUE(free.ok()) << free.error().message;
    return util::Ok();
  });
  EXPECT_TRUE(run.ok()) << run.error().message;
}

// A delete arriving while items are written waits for their transaction, then
// sees them and refuses.
TEST_F(OrderItemProductLockTest, AProductDeleteWaitsForItemsBeingWrittenThenRefuses) {
  // Built before the transaction, as the thread below uses it by reference and it has to outlive
  // that thread.
  processor::ProductProcessorImpl processor = Processor();
  // Written by the thread and read after the join, so no further synchronization is needed.
  util::Status deleted;
  // Declared outside the callback: the delete can finish only after the transaction has ended, so
  // the thread has to be joined out here. Joining it inside would wait forever.
  std::thread deleter;
  const util::Status written = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    std::vector<entities::OrderItem> items = {NewItem(order_, shop_.product_id)};
    util::Result<LockedOrder> locked =
        orders_->GetByIDForUpdate(tx, Scope(shop_.organization_id), order_.id);
    if (!locked.ok()) return locked.error();
    if (util::Status created = items_->CreateMany(tx, *locked, items); !created.ok()) {
      return created;
    }
    // Identifies the connection that holds the locks, so the helper can look for a session waiting
    // on exactly this one.
    const std::int64_t pid = testsupport::BackendPid(tx);
    // Started after CreateMany, when the product's lock is already held; started earlier, the
    // delete could get through before the items are written.
    deleter = std::thread(
        [&] { deleted = processor.DeleteProduct(Scope(shop_.organization_id), shop_.product_id); });
    // Keeps the transaction open until the delete is seen waiting, which makes the overlap certain
    // without a fixed sleep. It must look through another connection, db_, while tx stays open. An
    // EXPECT lets the callback go on to commit, which frees the thread.
    EXPECT_TRUE(testsupport::WaitForWaiters(*db_, pid, 1)) << "the delete never waited";
    return util::Ok();
  });
  // Comes before the assertions because destroying a thread that was not joined ends the program.
  // It is not joinable if the callback returned before starting it.
  if (deleter.joinable()) deleter.join();
  ASSERT_TRUE(written.ok()) << written.error().message;

  ASSERT_FALSE(deleted.ok());
  // The delete has seen the committed item. Had it looked for order items before waiting for the
  // lock, it would have found none and gone ahead.
  EXPECT_EQ(deleted.error().message,
            "cannot delete product: it has order items associated with it");
  // Both sides of the outcome are checked: the product is still there and so is the item that
  // named it.
  EXPECT_NE(StoredRow("products", shop_.product_id), "<missing>");
  EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM order_items WHERE product_id = $1",
                  {db::P(shop_.product_id)}),
            1);
}

// Items written while a delete holds the product wait for it, then find the
// product gone and insert nothing.
TEST_F(OrderItemProductLockTest, ItemsWaitForAProductDeleteThenFindNothing) {
  // Starts as an error other than not-found, so ExpectNotFound fails if the writer did not run.
  util::Status written = util::Error("not run");
  std::thread writer;
  const util::Status removed = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    // Takes the product's row lock first, as a delete does, before the writer is started.
    if (auto locked =
            products_->GetByIDForUpdate(tx, Scope(shop_.organization_id), shop_.product_id);
        !locked.ok()) {
      return locked.error();
    }
    // The deleting transaction's connection, the one the writer is expected to wait for.
    const std::int64_t pid = testsupport::BackendPid(tx);
    writer = std::thread([&] {
      std::vector<entities::OrderItem> items = {NewItem(order_, shop_.product_id)};
      // Opens its own transaction on another connection. It can lock the order, which nobody else
      // holds, and then stops at the product.
      written = CreateItems(shop_.organization_id, items);
    });
    // The delete below must not run before the writer is waiting, otherwise the test would show an
    // ordinary insert for a product already gone.
    EXPECT_TRUE(testsupport::WaitForWaiters(*db_, pid, 1)) << "the items never waited";
    // The product is removed while the writer waits; the writer goes on when this transaction
    // ends.
    return products_->Delete(tx, Scope(shop_.organization_id), shop_.product_id);
  });
  // Joined before the assertions, as in the previous test, and needed before written may be read.
  if (writer.joinable()) writer.join();
  ASSERT_TRUE(removed.ok()) << removed.error().message;

  // The writer's lock found no row after the wait, so the answer is the plain not-found error and
  // not a foreign-key violation.
  ExpectNotFound(written);
  // order_ had no items at the start, so zero shows that the refused write left nothing behind.
  EXPECT_EQ(
      Count("SELECT COUNT(*) AS count FROM order_items WHERE order_id = $1", {db::P(order_.id)}),
      0);
}

}  // namespace
