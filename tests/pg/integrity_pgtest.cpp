/*
 * Checks what the database itself guarantees: which links between tables are enforced by foreign
 * keys, which are left open, and how locks on stock rows behave. SeedWorld stores one connected
 * set of rows, and the key tests insert or delete around it, looking at the error code and the
 * constraint named. The lock tests add two stocked products and run competing transactions on
 * separate threads. Signals fix the order of their steps, and a step that depends on a transaction
 * being blocked is let go after asking the server about its backend pid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "internal/db/database.h"
#include "internal/db/statement.h"
#include "internal/repository/inventory_repository.h"
#include "internal/util/clock.h"
#include "internal/util/uuid.h"
#include "tests/support/concurrency.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/test_env.h"

namespace {

using repository::LockedStock;
using testsupport::Signal;
using testsupport::UniqueSuffix;

using IntegrityTest = testsupport::PgTest;

// The suffix keeps rows from different tests and runs apart, since nothing here deletes what a
// test has stored.
std::string Named(const std::string& prefix) { return prefix + " " + UniqueSuffix(); }
std::string UniqueEmail() { return "integrity-" + UniqueSuffix() + "@example.com"; }

// Inserts one row whose id is $1 and the other values rest; answers the id.
util::Uuid Insert(db::Executor& executor, std::string_view sql, db::Params rest = {}) {
  const util::Uuid id = util::Uuid::NewV4();
  // The new id goes in front of the caller's values, so the first element of rest is bound to $2,
  // the second to $3, and so on.
  rest.insert(rest.begin(), db::P(id));
  util::Result<db::Rows> done = executor.Exec(sql, rest);
  // The failure is recorded without stopping the test, and the id is answered even though no row
  // has it. Later inserts that name this id as a parent may then fail too, so the first reported
  // statement is the one to look at.
  if (!done.ok()) ADD_FAILURE() << sql << ": " << done.error().message;
  return id;
}

// One row of every parent a keyed column names, each with one child: the
// category has the product, the order an item and a payment, and the payment
// pays the item. user_id and payment_method_id are named but have no row.
struct World {
  util::Uuid organization_id;
  util::Uuid outlet_id;
  util::Uuid category_id;
  util::Uuid product_id;
  util::Uuid user_id = util::Uuid::NewV4();
  util::Uuid payment_method_id = util::Uuid::NewV4();
  util::Uuid order_id;
  util::Uuid order_item_id;
  util::Uuid payment_id;
  util::Uuid payment_order_item_id;
};

// Parents are inserted before their children, because the keys checked below would refuse the
// reverse order. Each call builds separate rows, so a test may seed as many worlds as it has
// cases.
World SeedWorld(db::Executor& executor) {
  World w;
  w.organization_id =
      Insert(executor, "INSERT INTO organizations (id, name, plan_type) VALUES ($1, $2, 'basic')",
             {db::P(Named("Org"))});
  w.outlet_id =
      Insert(executor, "INSERT INTO outlets (id, organization_id, name) VALUES ($1, $2, $3)",
             {db::P(w.organization_id), db::P(Named("Outlet"))});
  w.category_id =
      Insert(executor, "INSERT INTO categories (id, organization_id, name) VALUES ($1, $2, $3)",
             {db::P(w.organization_id), db::P(Named("Category"))});
  w.product_id = Insert(executor,
                        "INSERT INTO products (id, organization_id, category_id, name, price) "
                        "VALUES ($1, $2, $3, $4, 1)",
                        {db::P(w.organization_id), db::P(w.category_id), db::P(Named("Product"))});
  // w.user_id is bound although no users row has that id. The order is stored all the same,
  // because that column has no key.
  w.order_id = Insert(
      executor,
      "INSERT INTO orders (id, organization_id, outlet_id, user_id, order_number, "
      "order_type, subtotal, tax_amount, total_amount) "
      "VALUES ($1, $2, $3, $4, $5, 'dine_in', 1, 0, 1)",
      {db::P(w.organization_id), db::P(w.outlet_id), db::P(w.user_id), db::P(Named("Order"))});
  // The item joins the order to the product, so neither a category nor an order stands alone in
  // the seeded rows.
  w.order_item_id =
      Insert(executor,
             "INSERT INTO order_items (id, order_id, product_id, quantity, unit_price, "
             "total_price) VALUES ($1, $2, $3, 1, 1, 1)",
             {db::P(w.order_id), db::P(w.product_id)});
  w.payment_id = Insert(
      executor,
      "INSERT INTO payments (id, order_id, payment_method_id, amount) VALUES ($1, $2, $3, 1)",
      {db::P(w.order_id), db::P(w.payment_method_id)});
  // This last row names both the payment and the item, so it depends on nearly everything inserted
  // before it.
  w.payment_order_item_id =
      Insert(executor,
             "INSERT INTO payment_order_items (id, payment_id, order_item_id, amount) "
             "VALUES ($1, $2, $3, 1)",
             {db::P(w.payment_id), db::P(w.order_item_id)});
  return w;
}

// The table name is joined into the text because PostgreSQL takes parameters for values, not for
// identifiers. Callers pass table names written in the tests. A failed count is recorded and
// answers false.
bool RowExists(db::Executor& executor, std::string_view table, const util::Uuid& id) {
  auto count = db::QueryCount(
      executor, "SELECT COUNT(*) AS count FROM " + std::string(table) + " WHERE id = $1",
      {db::P(id)});
  EXPECT_TRUE(count.ok()) << count.error().message;
  return count.ok() && *count == 1;
}

// Expects a refusal by one particular key. The code 23503 is PostgreSQL's foreign key violation
// and would fit any key, so the constraint's name must appear in the message as well. ASSERT
// leaves just this helper, and the calling test goes on.
void ExpectForeignKeyRefusal(const util::Result<db::Rows>& done, std::string_view constraint) {
  ASSERT_FALSE(done.ok()) << "accepted";
  EXPECT_TRUE(done.error().IsForeignKeyViolation()) << done.error().message;
  EXPECT_EQ(done.error().sqlstate, "23503");
  EXPECT_NE(done.error().message.find(constraint), std::string::npos) << done.error().message;
}

// Tries each key from both sides: a row that names a missing parent is refused, and the same kind
// of row with the real parent is stored. The second half rules out a refusal that was caused by
// some other column.
TEST_F(IntegrityTest, EveryKeyRefusesAChildWithoutItsParent) {
  struct Case {
    const char* constraint;
    // A pointer to a member, because the world does not exist yet when the table of cases is
    // built. Applying it as w.*c.parent picks the id out of the world seeded for that case.
    util::Uuid World::*parent;
    // $1 is the parent's id; rest gives $2, ... from the world.
    const char* sql;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // What they need reaches them through the World argument.
    db::Params (*rest)(const World&);
  };
  // The statements list the keyed column first, even where that is an unusual column order, so
  // that the parent's id can be bound to $1 in each of them.
  const std::vector<Case> cases = {
      {"fk_products_category_id", &World::category_id,
       "INSERT INTO products (category_id, organization_id, name, price) VALUES ($1, $2, $3, 1)",
       [](const World& w) {
         return db::Params{db::P(w.organization_id), db::P(Named("Product"))};
       }},
      {"fk_inventory_product_id", &World::product_id,
       "INSERT INTO inventory (product_id, outlet_id) VALUES ($1, $2)",
       [](const World& w) { return db::Params{db::P(w.outlet_id)}; }},
      {"fk_inventory_outlet_id", &World::outlet_id,
       "INSERT INTO inventory (outlet_id, product_id) VALUES ($1, $2)",
       [](const World& w) { return db::Params{db::P(w.product_id)}; }},
      {"fk_order_items_product_id", &World::product_id,
       "INSERT INTO order_items (product_id, order_id, quantity, unit_price, total_price) "
       "VALUES ($1, $2, 1, 1, 1)",
       [](const World& w) { return db::Params{db::P(w.order_id)}; }},
      {"fk_order_items_order_id", &World::order_id,
       "INSERT INTO order_items (order_id, product_id, quantity, unit_price, total_price) "
       "VALUES ($1, $2, 1, 1, 1)",
       [](const World& w) { return db::Params{db::P(w.product_id)}; }},
      {"fk_outlet_settings_outlet_id", &World::outlet_id,
       "INSERT INTO outlet_settings (outlet_id, key) VALUES ($1, $2)",
       [](const World&) { return db::Params{db::P(Named("key"))}; }},
      {"fk_users_outlet_id", &World::outlet_id,
       "INSERT INTO users (outlet_id, organization_id, name, email, password_hash, role) "
       "VALUES ($1, $2, 'Cashier', $3, 'x', 'cashier')",
       [](const World& w) {
         // Called once for the refused row and once for the stored one, so the two users get
         // different addresses.
         return db::Params{db::P(w.organization_id), db::P(UniqueEmail())};
       }},
      {"fk_orders_outlet_id", &World::outlet_id,
       "INSERT INTO orders (outlet_id, organization_id, user_id, order_number, order_type, "
       "subtotal, tax_amount, total_amount) VALUES ($1, $2, $3, $4, 'dine_in', 1, 0, 1)",
       [](const World& w) {
         return db::Params{db::P(w.organization_id), db::P(w.user_id), db::P(Named("Order"))};
       }},
      {"fk_payments_order_id", &World::order_id,
       "INSERT INTO payments (order_id, payment_method_id, amount) VALUES ($1, $2, 1)",
       [](const World& w) { return db::Params{db::P(w.payment_method_id)}; }},
      {"fk_payment_order_items_payment_id", &World::payment_id,
       "INSERT INTO payment_order_items (payment_id, order_item_id, amount) VALUES ($1, $2, 1)",
       [](const World& w) { return db::Params{db::P(w.order_item_id)}; }},
      {"fk_payment_order_items_order_item_id", &World::order_item_id,
       "INSERT INTO payment_order_items (order_item_id, payment_id, amount) VALUES ($1, $2, 1)",
       [](const World& w) { return db::Params{db::P(w.payment_id)}; }},
      {"fk_inventory_movements_outlet_id", &World::outlet_id,
       "INSERT INTO inventory_movements (outlet_id, organization_id, item_id, item_type, "
       "movement_type, quantity, user_id) VALUES ($1, $2, $3, 'PRODUCT', 'sale', -1, $4)",
       [](const World& w) {
         return db::Params{db::P(w.organization_id), db::P(w.product_id), db::P(w.user_id)};
       }},
      {"fk_inventory_movements_order_id", &World::order_id,
       "INSERT INTO inventory_movements (order_id, organization_id, outlet_id, item_id, "
       "item_type, movement_type, quantity, user_id) "
       "VALUES ($1, $2, $3, $4, 'PRODUCT', 'sale', -1, $5)",
       [](const World& w) {
         return db::Params{db::P(w.organization_id), db::P(w.outlet_id), db::P(w.product_id),
                           db::P(w.user_id)};
       }},
      {"fk_inventory_movements_payment_id", &World::payment_id,
       "INSERT INTO inventory_movements (payment_id, organization_id, outlet_id, item_id, "
       "item_type, movement_type, quantity, user_id) "
       "VALUES ($1, $2, $3, $4, 'PRODUCT', 'sale', -1, $5)",
       [](const World& w) {
         return db::Params{db::P(w.organization_id), db::P(w.outlet_id), db::P(w.product_id),
                           db::P(w.user_id)};
       }},
      {"fk_tables_outlet_id", &World::outlet_id,
       "INSERT INTO tables (outlet_id, organization_id, table_name) VALUES ($1, $2, 'T1')",
       [](const World& w) { return db::Params{db::P(w.organization_id)}; }},
      {"fk_tables_order_id", &World::order_id,
       "INSERT INTO tables (order_id, organization_id, outlet_id, table_name) "
       "VALUES ($1, $2, $3, 'T1')",
       [](const World& w) {
         return db::Params{db::P(w.organization_id), db::P(w.outlet_id)};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constraint);
    // A world per case keeps the rows stored by one case from meeting those of the next.
    const World w = SeedWorld(*db_);
    // Calls rest anew each time and puts the parent's id in front. For fk_inventory_product_id, $1
    // becomes the parent and $2 the outlet id.
    auto with_parent = [&](const util::Uuid& parent) {
      db::Params params = c.rest(w);
      params.insert(params.begin(), db::P(parent));
      return params;
    };
    // A random id stands for the missing parent. The other columns name the world's rows or values
    // that need no row, so the key under test is the one thing broken.
    ExpectForeignKeyRefusal(db_->Exec(c.sql, with_parent(util::Uuid::NewV4())), c.constraint);
    // The same row naming the real parent is stored: only the missing parent was refused.
    auto stored = db_->Exec(c.sql, with_parent(w.*c.parent));
    EXPECT_TRUE(stored.ok()) << stored.error().message;
  }
}

// The delete must fail on the expected key, and both the parent and the child must still be there.
// A key that cascaded would let the delete pass and take the child with it.
TEST_F(IntegrityTest, DeletingAParentWithChildrenIsRefusedAndRemovesNothing) {
  struct Case {
    const char* table;
    util::Uuid World::*parent;
    const char* constraint;
    const char* child_table;
    util::Uuid World::*child;
  };
  const std::vector<Case> cases = {
      {"categories", &World::category_id, "fk_products_category_id", "products",
       &World::product_id},
      {"payments", &World::payment_id, "fk_payment_order_items_payment_id", "payment_order_items",
       &World::payment_order_item_id},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const World w = SeedWorld(*db_);
    // SeedWorld has already given the parent its child, so no further insert is needed before the
    // delete.
    ExpectForeignKeyRefusal(
        db_->Exec("DELETE FROM " + std::string(c.table) + " WHERE id = $1", {db::P(w.*c.parent)}),
        c.constraint);
    EXPECT_TRUE(RowExists(*db_, c.table, w.*c.parent));
    EXPECT_TRUE(RowExists(*db_, c.child_table, w.*c.child));
  }
}

// The links left without a key on purpose: deletes that keep their children
// and values that name no row still go through.
TEST_F(IntegrityTest, LinksWithoutAKeyAcceptWhatTheServerWrites) {
  // One world serves all the cases, so their order matters: rows that a case deletes are gone for
  // those after it.
  const World w = SeedWorld(*db_);
  // Used wherever a column is to name something that does not exist in any table.
  const util::Uuid no_row = util::Uuid::NewV4();
  const util::Uuid product = util::Uuid::NewV4();
  const util::Uuid variant = util::Uuid::NewV4();
  const util::Uuid unit = util::Uuid::NewV4();
  const util::Uuid ingredient = util::Uuid::NewV4();
  const util::Uuid customer = util::Uuid::NewV4();
  // Bound once because nearly every case needs the organization. Where it appears in the lists it
  // is copied.
  const db::Param org = db::P(w.organization_id);
  struct Statement {
    std::string sql;
    db::Params params;
  };
  struct Case {
    const char* label;
    std::vector<Statement> statements;  // all succeed, in order
  };
  // The statements within a case build on each other: the parent is stored, then a row that names
  // it, and the delete comes last. If the link did have a refusing key, that delete would be the
  // statement to fail.
  const std::vector<Case> cases = {
      {"a product delete keeps its variants and recipe lines",
       {{"INSERT INTO products (id, organization_id, category_id, name, price) "
         "VALUES ($1, $2, $3, $4, 1)",
         {db::P(product), org, db::P(w.category_id), db::P(Named("Product"))}},
        {"INSERT INTO product_variants (product_id, name) VALUES ($1, 'Large')", {db::P(product)}},
        {"INSERT INTO product_ingredients (organization_id, product_id, ingredient_id, quantity) "
         "VALUES ($1, $2, $3, 1)",
         {org, db::P(product), db::P(no_row)}},
        {"DELETE FROM products WHERE id = $1", {db::P(product)}}}},
      {"a variant delete keeps the order items naming it",
       {{"INSERT INTO product_variants (id, product_id, name) VALUES ($1, $2, 'Small')",
         {db::P(variant), db::P(w.product_id)}},
        {"INSERT INTO order_items (order_id, product_id, product_variant_id, quantity, unit_price, "
         "total_price) VALUES ($1, $2, $3, 1, 1, 1)",
         {db::P(w.order_id), db::P(w.product_id), db::P(variant)}},
        {"DELETE FROM product_variants WHERE id = $1", {db::P(variant)}}}},
      {"a unit delete keeps the ingredients and products counted in it",
       {{"INSERT INTO units (id, organization_id, name, is_active) VALUES ($1, $2, 'kg', true)",
         {db::P(unit), org}},
        {"INSERT INTO ingredients (organization_id, name, unit_id, cost, stock, is_semi_finished, "
         "is_active) VALUES ($1, 'Flour', $2, 1, 1, false, true)",
         {org, db::P(unit)}},
        {"UPDATE products SET unit_id = $1 WHERE id = $2", {db::P(unit), db::P(w.product_id)}},
        {"DELETE FROM units WHERE id = $1", {db::P(unit)}}}},
      {"an ingredient delete keeps its recipe lines",
       {{"INSERT INTO ingredients (id, organization_id, name, unit_id, cost, stock, "
         "is_semi_finished, is_active) VALUES ($1, $2, 'Sugar', $3, 1, 1, false, true)",
         {db::P(ingredient), org, db::P(no_row)}},
        {"INSERT INTO product_ingredients (organization_id, product_id, ingredient_id, quantity) "
         "VALUES ($1, $2, $3, 1)",
         {org, db::P(w.product_id), db::P(ingredient)}},
        {"DELETE FROM ingredients WHERE id = $1", {db::P(ingredient)}}}},
      {"a payment method delete keeps the payments naming it",
       {{"INSERT INTO payment_methods (id, organization_id, name, type) "
         "VALUES ($1, $2, 'Cash', 'cash')",
         {db::P(w.payment_method_id), org}},
        {"DELETE FROM payment_methods WHERE id = $1", {db::P(w.payment_method_id)}}}},
      {"a customer delete keeps the customer's orders",
       {{"INSERT INTO customers (id, organization_id, name) VALUES ($1, $2, 'Ann')",
         {db::P(customer), org}},
        {"UPDATE orders SET customer_id = $1 WHERE id = $2", {db::P(customer), db::P(w.order_id)}},
        {"DELETE FROM customers WHERE id = $1", {db::P(customer)}}}},
      {"a user delete keeps the user's orders, movements and files",
       {{"INSERT INTO users (id, organization_id, name, email, password_hash, role) "
         "VALUES ($1, $2, 'Clerk', $3, 'x', 'cashier')",
         {db::P(w.user_id), org, db::P(UniqueEmail())}},
        {"INSERT INTO inventory_movements (organization_id, outlet_id, item_id, item_type, "
         "movement_type, quantity, user_id) VALUES ($1, $2, $3, 'PRODUCT', 'sale', -1, $4)",
         {org, db::P(w.outlet_id), db::P(w.product_id), db::P(w.user_id)}},
        {"INSERT INTO files (organization_id, user_id, file_name, original_name, file_url, "
         "file_size, mime_type, file_type, upload_path) "
         "VALUES ($1, $2, 'k', 'a.png', 'u', 1, 'image/png', 'image', 'p')",
         {org, db::P(w.user_id)}},
        {"DELETE FROM users WHERE id = $1", {db::P(w.user_id)}}}},
      {"the superadmin belongs to the all-zero organization",
       {{"INSERT INTO users (organization_id, name, email, password_hash, role) "
         "VALUES ($1, 'Root', $2, 'x', 'superadmin')",
         {db::P(util::Uuid()), db::P(UniqueEmail())}}}},
      {"units and ingredients keep the outlet as sent",
       {{"INSERT INTO units (organization_id, outlet_id, name, is_active) "
         "VALUES ($1, $2, 'l', true)",
         {org, db::P(no_row)}},
        {"INSERT INTO ingredients (organization_id, outlet_id, name, unit_id, cost, stock, "
         "is_semi_finished, is_active) VALUES ($1, $2, 'Salt', $3, 1, 1, false, true)",
         {org, db::P(no_row), db::P(no_row)}}}},
      {"an order number is drawn before the outlet is looked up",
       {{"INSERT INTO order_sequences (organization_id, outlet_id, year, month) "
         "VALUES ($1, $2, 2024, 1)",
         {org, db::P(no_row)}}}},
      {"movements name items and references of several tables",
       {{"INSERT INTO inventory_movements (organization_id, outlet_id, item_id, item_type, "
         "movement_type, quantity, user_id, reference_type, reference_id) "
         "VALUES ($1, $2, $3, 'INGREDIENT', 'adjustment', 1, $4, 'refund', $5)",
         {org, db::P(w.outlet_id), db::P(no_row), db::P(no_row), db::P(no_row)}}}},
      // Last: the other cases use the organization's rows.
      {"an organization delete keeps everything of the organization",
       {{"DELETE FROM organizations WHERE id = $1", {org}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const Statement& statement : c.statements) {
      // A failure does not end the loop, so one run reports each link that has become stricter.
      // After a failed statement the later ones of the same case may fail as a consequence.
      auto done = db_->Exec(statement.sql, statement.params);
      EXPECT_TRUE(done.ok()) << statement.sql << ": " << done.error().message;
    }
  }
  // The organization was deleted by the last case, yet its outlet is still stored, so the delete
  // did not cascade.
  EXPECT_TRUE(RowExists(*db_, "outlets", w.outlet_id));
}

// ---------------------------------------------------------------------------
// Stock row locks
// ---------------------------------------------------------------------------

util::Uuid AddProduct(db::Executor& executor, const World& w) {
  // Puts another product into the world's category. The id is random, so a caller that needs a
  // certain order among products has to compare the ids itself.
  return Insert(executor,
                "INSERT INTO products (id, organization_id, category_id, name, price) "
                "VALUES ($1, $2, $3, $4, 1)",
                {db::P(w.organization_id), db::P(w.category_id), db::P(Named("Product"))});
}

void AddStock(db::Executor& executor, const util::Uuid& outlet_id, const util::Uuid& product_id,
              std::int64_t quantity) {
  // Insert binds the new row's id to $1, so the outlet, the product and the quantity listed here
  // become $2 to $4.
  Insert(executor,
         "INSERT INTO inventory (id, outlet_id, product_id, quantity) VALUES ($1, $2, $3, $4)",
         {db::P(outlet_id), db::P(product_id), db::P(quantity)});
}

std::int64_t QuantityOf(db::Executor& executor, const util::Uuid& outlet_id,
                        const util::Uuid& product_id) {
  auto rows = db::QueryFirst(
      executor, "SELECT quantity FROM inventory WHERE outlet_id = $1 AND product_id = $2",
      {db::P(outlet_id), db::P(product_id)});
  EXPECT_TRUE(rows.ok()) << rows.error().message;
  // Answers -1 after a failed read, a quantity that no test expects, so the comparison in the
  // caller fails too.
  return rows.ok() ? (*rows)[0].Int("quantity") : -1;
}

// Takes one piece of each product out of the outlet's stock, row by row.
util::Status TakeOneEach(db::Executor& tx, const util::Uuid& outlet_id,
                         const std::vector<util::Uuid>& product_ids) {
  for (const util::Uuid& product_id : product_ids) {
    // One statement per product, so rows are updated in the order of the list. In the tests below
    // the caller's transaction has already locked these rows, which means that the updates do not
    // have to wait.
    util::Status taken = db::ExecOnly(
        tx, "UPDATE inventory SET quantity = quantity - 1 WHERE outlet_id = $1 AND product_id = $2",
        {db::P(outlet_id), db::P(product_id)});
    // Stops at the first failure and hands it up. The caller returns it from its transaction, so
    // pieces already taken from other products are rolled back.
    if (!taken.ok()) return taken;
  }
  return util::Ok();
}

// Tries to lock the stock row from another connection without waiting.
util::Status TryLock(db::Executor& other, const util::Uuid& outlet_id,
                     const util::Uuid& product_id) {
  // NOWAIT makes a held row fail at once instead of blocking the test. The executor must not be
  // the holder's transaction, which could lock its own row again. Outside a transaction, a lock
  // that is obtained ends with the statement.
  return db::ExecOnly(other,
                      "SELECT 1 FROM inventory WHERE outlet_id = $1 AND product_id = $2 "
                      "FOR UPDATE NOWAIT",
                      {db::P(outlet_id), db::P(product_id)});
}

// (product id text, quantity): gtest prints text, not bytes.
using StockPairs = std::vector<std::pair<std::string, std::int64_t>>;

// Keeps the rows in the order they were answered, so comparing two lists of pairs checks the order
// as well as the quantities.
StockPairs Pairs(const std::vector<LockedStock>& rows) {
  StockPairs pairs;
  for (const LockedStock& row : rows) pairs.emplace_back(row.product_id.ToString(), row.quantity);
  return pairs;
}

// Two products with 10 in stock at the world's outlet. Their stock rows are
// stored highest product id first, so locks taken in storage order would meet
// them out of product-id order.
class StockLockTest : public IntegrityTest {
 protected:
  void SetUp() override {
    IntegrityTest::SetUp();
    if (db_ == nullptr) return;
    world_ = SeedWorld(*db_);
    const util::Uuid one = AddProduct(*db_, world_);
    const util::Uuid other = AddProduct(*db_, world_);
    // Ids are random, so the roles are settled by comparing them. The tests can then ask for the
    // rows in a known order or in its reverse.
    low_ = std::min(one, other);
    high_ = std::max(one, other);
    AddStock(*db_, world_.outlet_id, high_, 10);
    AddStock(*db_, world_.outlet_id, low_, 10);
  }

  // Locks the given products' rows at the world's outlet under its own organization. The locks
  // last until tx ends, so tx has to be an open transaction.
  util::Result<std::vector<LockedStock>> Lock(db::Executor& tx,
                                              const std::vector<util::Uuid>& product_ids) {
    return inventory_.LockStockRows(tx, util::OrganizationScope(world_.organization_id),
                                    world_.outlet_id, product_ids);
  }

  // In its own transaction: pid gets the backend, started is raised, then the
  // stock rows of product_ids are locked in one call and one piece of each is
  // taken out. Answers the rows as locked.
  util::Result<std::vector<LockedStock>> LockAndSell(const std::vector<util::Uuid>& product_ids,
                                                     std::atomic<std::int64_t>& pid,
                                                     Signal& started) {
    return db_->InTransaction([&](db::Executor& tx) -> util::Result<std::vector<LockedStock>> {
      // The pid is stored before started is raised, so whoever waits for the signal reads a valid
      // one. The signal comes before the lock call because that call may block, and the test wants
      // to watch it doing so.
      pid = testsupport::BackendPid(tx);
      started.Raise();
      auto locked = Lock(tx, product_ids);
      if (!locked.ok()) return locked.error();
      // Sells while the locks are held. An error makes the transaction roll back, and the sale is
      // not kept.
      if (util::Status taken = TakeOneEach(tx, world_.outlet_id, product_ids); !taken.ok()) {
        return taken.error();
      }
      // These quantities were read when the rows were locked, before this transaction's own sale.
      // A row with 10 pieces is answered as 10 although 9 are stored afterwards.
      return locked;
    });
  }

  repository::InventoryRepositoryImpl inventory_{std::make_shared<util::SystemClock>()};
  World world_;
  util::Uuid low_;
  util::Uuid high_;
};

// A third transaction holds the lower row while the first, then the second
// transaction ask for both rows in opposite orders; when it ends, the two
// cross. Had the second taken the higher row before waiting, the first would
// get the lower row and wait for the higher one: a lock cycle.
TEST_F(StockLockTest, CrossingTransactionsLockingInOneStatementBothCommit) {
  // Atomic because the worker threads write the pids while the test's thread reads them for its
  // queries.
  std::atomic<std::int64_t> holder_pid{0};
  std::atomic<std::int64_t> first_pid{0};
  std::atomic<std::int64_t> second_pid{0};
  // The signals form a chain: the holder has the lower row, the first transaction starts and is
  // seen waiting, the second does the same, and then the holder may end. Changing that order would
  // let a transaction pass without meeting the other.
  Signal holder_holds;
  Signal holder_may_end;
  Signal first_started;
  Signal first_waits;
  Signal second_started;

  // Results start out as errors, so a thread that gives up before its transaction leaves a failure
  // behind and not an untouched success.
  util::Status holder = util::Error("not run");
  std::thread holder_thread([&] {
    holder = db_->InTransaction([&](db::Executor& tx) -> util::Status {
      holder_pid = testsupport::BackendPid(tx);
      // Takes the lower row alone. The higher one stays free, so a transaction that locked in the
      // order of its list could still grab it.
      if (auto locked = Lock(tx, {low_}); !locked.ok()) return locked.error();
      holder_holds.Raise();
      if (!holder_may_end.Wait()) return util::Error("the holder was never let go");
      return util::Ok();
    });
  });
  util::Result<std::vector<LockedStock>> first = util::Error("not run");
  std::thread first_thread([&] {
    if (holder_holds.Wait()) first = LockAndSell({low_, high_}, first_pid, first_started);
  });
  util::Result<std::vector<LockedStock>> second = util::Error("not run");
  std::thread second_thread([&] {
    // The list is reversed against the first transaction's. This is the caller that would take the
    // higher row too early if the order of the list decided.
    if (first_waits.Wait()) second = LockAndSell({high_, low_}, second_pid, second_started);
  });

  if (first_started.Wait()) {
    // Asked over db_, since the transaction's own connection is busy with the blocked statement.
    // The pid is valid here because started has been raised.
    EXPECT_TRUE(testsupport::WaitUntilBlocked(*db_, first_pid))
        << "the first transaction never waited";
  }
  // Raised even when the check above failed. Otherwise the second thread would be left waiting for
  // a word that never comes.
  first_waits.Raise();
  if (second_started.Wait()) {
    EXPECT_TRUE(testsupport::WaitUntilBlocked(*db_, second_pid))
        << "the second transaction never waited";
  }
  // From here on both waiting transactions can go ahead, one after the other.
  holder_may_end.Raise();
  // The threads write holder, first and second without a lock, so the results may be read only
  // after the joins.
  holder_thread.join();
  first_thread.join();
  second_thread.join();

  EXPECT_TRUE(holder.ok()) << holder.error().message;
  ASSERT_TRUE(first.ok()) << first.error().message;
  ASSERT_TRUE(second.ok()) << second.error().message;
  // Both answers are in product-id order; the later one saw the earlier one's sale.
  const StockPairs untouched = {{low_.ToString(), 10}, {high_.ToString(), 10}};
  // Stock goes from 10 to 9 to 8. Whichever transaction locks first sees 10 of each product, and
  // the other sees the 9 that the first one committed.
  const StockPairs after_one_sale = {{low_.ToString(), 9}, {high_.ToString(), 9}};
  const StockPairs seen_first = Pairs(*first);
  const StockPairs seen_second = Pairs(*second);
  // Either transaction may win the lower row, so both outcomes are accepted. A mixed answer, such
  // as 9 of one product and 10 of the other, is not.
  EXPECT_TRUE((seen_first == untouched && seen_second == after_one_sale) ||
              (seen_first == after_one_sale && seen_second == untouched));
  // Two sales of one piece each leave 10 - 2 = 8, so neither sale was overwritten by the other.
  EXPECT_EQ(QuantityOf(*db_, world_.outlet_id, low_), 8);
  EXPECT_EQ(QuantityOf(*db_, world_.outlet_id, high_), 8);
}

// The contrast: the same rows locked one call per row, in opposite orders,
// close a lock cycle that the server breaks by failing one transaction.
TEST_F(StockLockTest, CrossingTransactionsLockingRowByRowDeadlock) {
  // One pid is enough, because the test watches the first transaction alone. The second is the one
  // that closes the cycle.
  std::atomic<std::int64_t> first_pid{0};
  Signal first_holds;
  Signal second_holds;
  Signal first_waits;

  util::Status first = util::Error("not run");
  std::thread first_thread([&] {
    first = db_->InTransaction([&](db::Executor& tx) -> util::Status {
      first_pid = testsupport::BackendPid(tx);
      if (auto locked = Lock(tx, {low_}); !locked.ok()) return locked.error();
      first_holds.Raise();
      // Waits until the higher row is taken before asking for it. Asking earlier could find it
      // free, and then no cycle would arise.
      if (!second_holds.Wait()) return util::Error("no word that the second transaction holds");
      if (auto locked = Lock(tx, {high_}); !locked.ok()) return locked.error();
      return TakeOneEach(tx, world_.outlet_id, {low_, high_});
    });
  });
  util::Status second = util::Error("not run");
  std::thread second_thread([&] {
    if (!first_holds.Wait()) return;
    second = db_->InTransaction([&](db::Executor& tx) -> util::Status {
      if (auto locked = Lock(tx, {high_}); !locked.ok()) return locked.error();
      second_holds.Raise();
      // Holds back until the first transaction is known to be blocked on the higher row. The next
      // lock call then completes the cycle: each transaction holds the row the other one wants.
      if (!first_waits.Wait()) return util::Error("no word that the first transaction waits");
      if (auto locked = Lock(tx, {low_}); !locked.ok()) return locked.error();
      return TakeOneEach(tx, world_.outlet_id, {high_, low_});
    });
  });

  if (second_holds.Wait()) {
    // Shows half of the cycle in place: the first transaction holds the lower row and waits for
    // the higher one.
    EXPECT_TRUE(testsupport::WaitUntilBlocked(*db_, first_pid))
        << "the first transaction never waited";
  }
  // Lets the second transaction ask for the lower row. It is raised whatever the check above
  // found, so that both threads can end.
  first_waits.Raise();
  first_thread.join();
  second_thread.join();

  // The server chooses which transaction to abort, so the test does not say which one. Comparing
  // the two outcomes as unequal demands one success and one failure.
  ASSERT_NE(first.ok(), second.ok()) << "exactly one transaction fails";
  const util::Error& failure = first.ok() ? second.error() : first.error();
  EXPECT_TRUE(failure.IsRetryable()) << failure.message;
  // 40P01 is PostgreSQL's code for a detected deadlock. It separates this failure from the "no
  // word" errors, which mean that a signal did not arrive.
  EXPECT_EQ(failure.sqlstate, "40P01") << failure.message;
  // Only the survivor's sale stays.
  EXPECT_EQ(QuantityOf(*db_, world_.outlet_id, low_), 9);
  EXPECT_EQ(QuantityOf(*db_, world_.outlet_id, high_), 9);
}

TEST_F(StockLockTest, LockStockRowsLocksTheOutletsRowsOnlyAndAnswersThemInProductOrder) {
  // The third id is random and may fall before, between or after the other two, so the expected
  // order cannot be written down in advance.
  const util::Uuid third = AddProduct(*db_, world_);
  AddStock(*db_, world_.outlet_id, third, 7);
  // This product has no inventory row. Asking for it must neither fail nor add a row to the
  // answer.
  const util::Uuid unstocked = AddProduct(*db_, world_);
  const util::Uuid other_outlet =
      Insert(*db_, "INSERT INTO outlets (id, organization_id, name) VALUES ($1, $2, $3)",
             {db::P(world_.organization_id), db::P(Named("Outlet"))});
  // The same product at a second outlet, with a quantity of 99 that would stand out if the lock
  // call ignored the outlet.
  AddStock(*db_, other_outlet, low_, 99);

  StockPairs expected = {{low_.ToString(), 10}, {high_.ToString(), 10}, {third.ToString(), 7}};
  // Sorts by the text of the ids, so the comparison relies on that text sorting in the same order
  // as the ids themselves.
  std::sort(expected.begin(), expected.end());
  util::Status run = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    // Five ids are sent, one of them twice and one without stock, in no particular order. Three
    // rows must come back, each once.
    auto locked = Lock(tx, {third, unstocked, high_, low_, third});
    if (!locked.ok()) return locked.error();
    EXPECT_EQ(Pairs(*locked), expected);
    for (const util::Uuid& product : {low_, high_, third}) {
      // Tried through db_ while tx is still open, so a different connection meets the locks.
      util::Status other = TryLock(*db_, world_.outlet_id, product);
      if (other.ok()) {
        ADD_FAILURE() << "a locked row was free";
      } else {
        // 55P03 is PostgreSQL's code for a lock that is not available, which is how NOWAIT reports
        // a held row. Any other code would mean that the attempt failed for a different reason.
        EXPECT_EQ(other.error().sqlstate, "55P03") << other.error().message;
      }
    }
    // The row for the same product at the other outlet must be free, so the lock did not spread to
    // the product's stock elsewhere.
    util::Status elsewhere = TryLock(*db_, other_outlet, low_);
    EXPECT_TRUE(elsewhere.ok()) << elsewhere.error().message;
    return util::Ok();
  });
  EXPECT_TRUE(run.ok()) << run.error().message;
}

TEST_F(StockLockTest, LockStockRowsOfAnotherOrganizationsOutletLocksNothing) {
  // The stranger is a stored organization, so the empty answer below comes from the outlet not
  // being its own, and not from an unknown organization.
  const util::Uuid stranger =
      Insert(*db_, "INSERT INTO organizations (id, name, plan_type) VALUES ($1, $2, 'basic')",
             {db::P(Named("Stranger"))});
  util::Status run = db_->InTransaction([&](db::Executor& tx) -> util::Status {
    // Calls the repository directly, because the fixture's Lock would use the outlet's real
    // organization. The answer is a success without rows, not an error.
    auto locked = inventory_.LockStockRows(tx, util::OrganizationScope(stranger), world_.outlet_id,
                                           {low_, high_});
    if (!locked.ok()) return locked.error();
    EXPECT_TRUE(locked->empty());
    for (const util::Uuid& product : {low_, high_}) {
      // An empty answer could still hide locks taken along the way. Locking the rows from a second
      // connection while tx is open shows that none were.
      util::Status other = TryLock(*db_, world_.outlet_id, product);
      EXPECT_TRUE(other.ok()) << other.error().message;
    }
    return util::Ok();
  });
  EXPECT_TRUE(run.ok()) << run.error().message;
}

}  // namespace
