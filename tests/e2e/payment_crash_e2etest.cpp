// A server killed (SIGKILL) in the middle of a stream of payments: whatever
// had committed is whole. Every order the database shows completed has the
// payments that cover it, its stock taken out once and one "sale" movement
// per item naming the completing payment; every order it shows partly paid
// or pending has neither.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "internal/db/statement.h"
#include "tests/support/api_fixture.h"
#include "tests/support/catalogue_fixture.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/server_process.h"
#include "tests/support/test_env.h"

namespace {

using nlohmann::ordered_json;
using testsupport::HttpAnswer;
using testsupport::ServerProcess;

// Sender s takes orders s, s + 8, s + 16 and so on, so no two threads pay the same order. With 60
// orders, senders 0 to 3 get eight each and 4 to 7 get seven.
constexpr int kOrders = 60;
constexpr int kSenders = 8;
// Far more than the test can sell: each product goes out at most 120 times over the 60 orders, so
// no payment fails for lack of stock.
constexpr std::int64_t kInitialStock = 100000;

// The database handle belongs to the test process, not to the server under test, so it still works
// after the kill and can inspect what was committed.
class PaymentCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    POS_REQUIRE_ENV("POS_SERVER_BIN");
    POS_REQUIRE_ENV("POS_TEST_PG_PORT");
    const auto& opened = testsupport::SharedPg();
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    db_ = *opened;
  }

  util::Uuid Insert(const std::string& sql, db::Params rest) const {
    const util::Uuid id = util::Uuid::NewV4();
    // The new id goes in front, so it is always $1 and the caller's own values start at $2. The
    // parameters are taken by value because this changes them.
    rest.insert(rest.begin(), db::P(id));
    const util::Status done = db::ExecOnly(*db_, sql, rest);
    EXPECT_TRUE(done.ok()) << sql << ": " << done.error().message;
    return id;
  }

  // The caller's organization is bound as $1, so the SQL has to use it, and caller_ has to be
  // filled by the sign-in first. A failed query gives -1, which passes neither the check for zero
  // nor the one for a minimum.
  std::int64_t Count(const std::string& sql) const {
    const util::Result<std::int64_t> count =
        db::QueryCount(*db_, sql, {db::P(caller_.tenant.organization_id)});
    EXPECT_TRUE(count.ok()) << count.error().message;
    return count.ok() ? *count : -1;
  }

  std::shared_ptr<db::PostgresDatabase> db_;
  testsupport::CatalogueCaller caller_;
};

TEST_F(PaymentCrashTest, AKilledServerLeavesEveryCommittedPaymentWhole) {
  ServerProcess server;
  server.Start();
  const testsupport::HttpClient client = server.Client();
  caller_ = testsupport::SignInWithCategory(*db_, client, "admin");
  const util::Uuid& organization = caller_.tenant.organization_id;
  const std::vector<std::string> headers = testsupport::Bearer(caller_.token);

  std::vector<util::Uuid> products;
  for (int i = 0; i < 3; ++i) {
    products.push_back(
        Insert("INSERT INTO products (id, organization_id, category_id, name, price, cost) "
               "VALUES ($1, $2, $3, $4, 3.33, 1.10)",
               {db::P(organization), db::P(caller_.category_id),
                db::P("Crash " + testsupport::UniqueSuffix())}));
    Insert(
        "INSERT INTO inventory (id, outlet_id, product_id, quantity, reorder_level) "
        "VALUES ($1, $2, $3, $4, 0)",
        {db::P(caller_.tenant.outlet_id), db::P(products.back()), db::P(kInitialStock)});
  }
  const util::Uuid method = Insert(
      "INSERT INTO payment_methods (id, organization_id, name, type) VALUES ($1, $2, $3, 'cash')",
      {db::P(organization), db::P("Cash " + testsupport::UniqueSuffix())});

  struct Order {
    std::string id;
    double total = 0;
  };
  std::vector<Order> orders;
  for (int i = 0; i < kOrders; ++i) {
    ordered_json lines = ordered_json::array();
    for (std::size_t p = 0; p < products.size(); ++p) {
      // The three quantities are 1, 2 and 3 in rotating order: order 0 has 1, 2, 3 and order 1 has
      // 2, 3, 1. Every order thus holds six units, 19.98 at 3.33 each before anything the server
      // adds.
      lines.push_back({{"product_id", products[p].ToString()}, {"quantity", 1 + (i + p) % 3}});
    }
    const ordered_json body = {{"outlet_id", caller_.tenant.outlet_id.ToString()},
                               {"order_type", "takeout"},
                               {"order_items", lines}};
    const HttpAnswer answer = client.Send("POST", "/api/v1/orders", body.dump(), headers);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const ordered_json order = answer.Json()["data"];
    // The total is the server's own figure, so the two payments add up to what it expects and not
    // to a sum worked out here.
    orders.push_back({order["id"], order["total_amount"]});
  }

  // Each sender pays its orders in two parts, a third and then the rest, until
  // the server is gone.
  std::atomic<int> answered{0};
  std::atomic<bool> gone{false};
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    // The index s is copied because the loop goes on changing it while the thread runs. Everything
    // else is captured by reference and has to outlive the threads, hence the joins below.
    senders.emplace_back([&, s] {
      for (int i = s; i < kOrders && !gone; i += kSenders) {
        // Adding 0.5 rounds to the nearest cent, since a product such as 19.98 * 100 may land just
        // under 1998 and be cut to 1997. The second part is the remainder, so nothing is lost to
        // the division: 1998 gives 666 and 1332.
        const std::int64_t total_cents = static_cast<std::int64_t>(orders[i].total * 100 + 0.5);
        const std::int64_t first = total_cents / 3;
        for (const std::int64_t cents : {first, total_cents - first}) {
          const ordered_json body = {{"order_id", orders[i].id},
                                     {"payment_method_id", method.ToString()},
                                     {"amount", static_cast<double>(cents) / 100}};
          HttpAnswer answer;
          try {
            answer = client.Send("POST", "/api/v1/payments", body.dump(), headers);
          } catch (const std::runtime_error&) {  // the server is gone
            // An exception leaving a thread would end the whole test process, so it is caught
            // here. The flag tells the other senders to take no further order.
            gone = true;
            return;
          }
          EXPECT_EQ(answer.status, 200) << answer.body;
          ++answered;
        }
      }
    });
  }
  // Killed once a good part of the stream has been answered, while the
  // senders keep payments in flight.
  EXPECT_TRUE(
      testsupport::WaitUntil([&] { return answered >= kOrders / 2; }, std::chrono::seconds(60)));
  // The server's sessions are found by an application name that contains its process id, which
  // keeps other connections to the same database out of the count.
  const std::string sessions = "pos-server/" + std::to_string(server.pid());
  server.Signal(SIGKILL);
  server.WaitExit();
  // Set here as well, for senders that have not yet had a request fail.
  gone = true;
  for (std::thread& sender : senders) sender.join();
  // A COMMIT sent just before the kill may still land; once the server's
  // sessions are gone, what the database holds is final.
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] {
        const util::Result<std::int64_t> open = db::QueryCount(
            *db_, "SELECT COUNT(*) AS count FROM pg_stat_activity WHERE application_name = $1",
            {db::P(sessions)});
        // A query that fails counts as "not yet" and is tried again until the time runs out.
        return open.ok() && *open == 0;
      },
      std::chrono::seconds(20)));

  // At least 30 payments had been answered before the kill, and an answered payment must have been
  // committed, so at least that many rows have to be there.
  EXPECT_GE(Count("SELECT COUNT(*) AS count FROM payments p JOIN orders o ON o.id = p.order_id "
                  "WHERE o.organization_id = $1"),
            kOrders / 2);
  // The completed payments of each order against its state.
  const std::string paid =
      "(SELECT COALESCE(SUM(p.amount), 0) FROM payments p WHERE p.order_id = o.id "
      "AND p.status = 'completed')";
  // These fragments refer to the alias o and work only inside a query over orders o. In the sum of
  // payments, COALESCE turns "no payments" into 0; a NULL would make the comparisons unknown and
  // hide the order from the checks.
  const std::string sales =
      "(SELECT COUNT(*) FROM inventory_movements m WHERE m.order_id = o.id "
      "AND m.movement_type = 'sale')";
  const std::string items = "(SELECT COUNT(*) FROM order_items i WHERE i.order_id = o.id)";
  struct Check {
    std::string name;
    std::string where;
  };
  // Each condition describes a broken order and must match none. An order of 19.98 with just its
  // first 6.66 paid is expected as 'partial-refunded' and without sales; once the other 13.32 is
  // in, both states are 'completed' and there is one sale per item. The last condition catches
  // sales that name no valid payment of the order as well as sales split between two.
  const Check broken[] = {
      {"completed without the payments that cover it",
       "(o.status = 'completed' OR o.payment_status = 'completed') AND " + paid +
           " < o.total_amount"},
      {"covered but not completed",
       paid + " >= o.total_amount AND (o.status <> 'completed' OR o.payment_status <> "
              "'completed')"},
      {"partly paid without a part", "o.payment_status = 'partial-refunded' AND (" + paid +
                                         " = 0 OR " + paid + " >= o.total_amount)"},
      {"pending with a payment", "o.payment_status = 'pending' AND " + paid + " > 0"},
      {"completed without one sale per item",
       "o.payment_status = 'completed' AND " + sales + " <> " + items},
      {"sales of an order not completed", "o.payment_status <> 'completed' AND " + sales + " > 0"},
      {"sales naming other than one completed payment of the order",
       "o.payment_status = 'completed' AND (SELECT COUNT(DISTINCT m.payment_id) FROM "
       "inventory_movements m JOIN payments p ON p.id = m.payment_id AND p.order_id = o.id "
       "AND p.status = 'completed' WHERE m.order_id = o.id AND m.movement_type = 'sale') <> 1"},
  };
  for (const Check& check : broken) {
    SCOPED_TRACE(check.name);
    // The parentheses matter: some conditions contain OR, which without them would let in orders
    // of other organizations.
    EXPECT_EQ(Count("SELECT COUNT(*) AS count FROM orders o WHERE o.organization_id = $1 AND (" +
                    check.where + ")"),
              0);
  }
  // Stock went out once per completed order: what left each row is what
  // its sales record, and what the completed orders' items hold.
  const util::Result<db::Rows> stock =
      db_->Exec("SELECT i.product_id::text AS product, " + std::to_string(kInitialStock) +
                    " - i.quantity AS taken, "
                    "(SELECT COALESCE(-SUM(m.quantity), 0)::bigint FROM inventory_movements m "
                    "WHERE m.item_id = i.product_id AND m.movement_type = 'sale') AS recorded, "
                    "(SELECT COALESCE(SUM(l.quantity), 0)::bigint FROM order_items l JOIN orders o "
                    "ON o.id = l.order_id WHERE l.product_id = i.product_id "
                    "AND o.payment_status = 'completed') AS sold "
                    "FROM inventory i WHERE i.outlet_id = $1",
                {db::P(caller_.tenant.outlet_id)});
  ASSERT_TRUE(stock.ok()) << stock.error().message;
  // One stock row per product was inserted for this outlet. A missing row would otherwise just
  // shorten the loop below and go unnoticed.
  ASSERT_EQ(stock->size(), products.size());
  for (std::size_t i = 0; i < stock->size(); ++i) {
    const db::Row row = (*stock)[i];
    SCOPED_TRACE(row.Text("product"));
    // Sale movements hold negative quantities, so the query flips their sign. For two units sold,
    // the stock falls from 100000 to 99998, the movement is -2 and the order item is 2, and all
    // three figures come out as 2.
    EXPECT_EQ(row.Int("taken"), row.Int("recorded"));
    EXPECT_EQ(row.Int("taken"), row.Int("sold"));
  }
}

}  // namespace
