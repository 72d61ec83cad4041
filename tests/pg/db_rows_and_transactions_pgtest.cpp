#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "internal/db/database.h"
#include "internal/db/statement.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/test_env.h"

namespace {

using RowColumnsTest = testsupport::PgTest;
using TransactionStartTest = testsupport::PgTest;

// A row finds a column by its exact name whatever order the reads come in:
// the one after the last read is tried first, so a name that only starts
// like the next column's, or a read that goes back, must still find its own.
TEST_F(RowColumnsTest, EveryReadOrderFindsItsOwnColumn) {
  auto rows = db_->Exec(
      "SELECT 'a' AS id, 'b' AS id_2, 'c' AS order_id, 'd' AS \"order\", 'e' AS ord "
      "UNION ALL SELECT 'f', 'g', 'h', 'i', 'j'");
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  const std::vector<std::string> names = {"id", "id_2", "order_id", "order", "ord"};
  const std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3, 4},     // as selected
      {4, 3, 2, 1, 0},     // backwards
      {0, 0, 1, 1, 4, 0},  // repeated, then back to the start
      {3, 2, 4, 1, 0, 3},  // each name next to one it starts like
  };
  const std::vector<std::vector<std::string>> values = {{"a", "b", "c", "d", "e"},
                                                        {"f", "g", "h", "i", "j"}};
  for (std::size_t r = 0; r < values.size(); ++r) {
    const db::Row row = (*rows)[r];  // one row through every order
    for (const std::vector<int>& order : orders) {
      for (const int column : order) {
        EXPECT_EQ(row.Text(names[column]), values[r][column])
            << "row " << r << ", column " << names[column];
      }
    }
  }
  const db::Row row = (*rows)[0];
  EXPECT_THROW(row.Text("i"), std::logic_error);
  EXPECT_THROW(row.Text("id_"), std::logic_error);
  EXPECT_THROW(row.Text("order_id_2"), std::logic_error);
  EXPECT_EQ(row.Text("id_2"), "b");  // still found after a miss
}

// Empty objects and arrays, as jsonb writes them, read as the empty values
// the parser would give; anything else is parsed.
TEST_F(RowColumnsTest, JsonColumnsReadEmptyAndFullValues) {
  auto rows = db_->Exec(
      "SELECT ' { } '::jsonb AS o, '[ ]'::jsonb AS a, '{\"k\": {}}'::jsonb AS full_o, "
      "'[[]]'::jsonb AS full_a, '[]'::jsonb AS a_as_o, '{}'::jsonb AS o_as_a");
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  const db::Row row = (*rows)[0];
  EXPECT_EQ(row.JsonObject("o"), db::Json::object());
  EXPECT_TRUE(row.JsonObject("o").is_object());
  EXPECT_EQ(row.JsonArray("a"), db::Json::array());
  EXPECT_TRUE(row.JsonArray("a").is_array());
  EXPECT_EQ(row.JsonObject("full_o"), db::Json::parse(R"({"k": {}})"));
  EXPECT_EQ(row.JsonArray("full_a"), db::Json::parse("[[]]"));
  // What a column holds is what it reads as, whichever reader is used.
  EXPECT_TRUE(row.JsonObject("a_as_o").is_array());
  EXPECT_TRUE(row.JsonArray("o_as_a").is_object());
}

// A transaction's first statement carries its BEGIN (in one pipeline when
// the statement is prepared on the connection already). Whatever that
// statement is, and whether it was prepared before or not, it runs inside
// the transaction, fails as it would alone, and leaves the connection idle.
TEST_F(TransactionStartTest, FirstStatementRunsInsideTheTransaction) {
  POS_REQUIRE_ENV("POS_TEST_DSN");
  constexpr std::string_view kTxid = "SELECT txid_current() AS tx";
  constexpr std::string_view kInsert =
      "INSERT INTO organizations (id, name, plan_type) VALUES ($1, $2, 'basic')";
  constexpr std::string_view kDivide = "SELECT 1 / $1::int AS q";
  constexpr std::string_view kCount = "SELECT COUNT(*) AS count FROM organizations WHERE name = $1";
  for (const bool prepared_before : {false, true}) {
    SCOPED_TRACE(prepared_before ? "statements prepared before" : "statements new");
    db::PoolOptions options;
    options.max_open = 1;  // one connection: what one statement prepared, the next finds
    db::PostgresDatabase pool(testsupport::Env("POS_TEST_DSN"), options);
    const std::string unused = "tx-start-unused-" + testsupport::UniqueSuffix();
    if (prepared_before) {
      ASSERT_TRUE(pool.Exec(kTxid).ok());
      ASSERT_TRUE(db::QueryCount(pool, kCount, {db::P(unused)}).ok());
      ASSERT_TRUE(pool.Exec(kDivide, {db::P(1)}).ok());
      ASSERT_TRUE(pool.Exec(kInsert, {db::P(util::Uuid::NewV4()), db::P(unused)}).ok());
    }
    auto idle = [&] {
      auto rows = pool.Exec("SELECT txid_current_if_assigned() AS tx");
      ASSERT_TRUE(rows.ok()) << rows.error().message;
      EXPECT_TRUE((*rows)[0].IsNull("tx")) << "a transaction is still open";
    };

    // Two statements, one transaction.
    util::Result<bool> same = pool.InTransaction([&](db::Executor& tx) -> util::Result<bool> {
      util::Result<db::Rows> first = tx.Exec(kTxid);
      if (!first.ok()) return first.error();
      util::Result<db::Rows> second = tx.Exec(kTxid);
      if (!second.ok()) return second.error();
      return (*first)[0].Int("tx") == (*second)[0].Int("tx");
    });
    ASSERT_TRUE(same.ok()) << same.error().message;
    EXPECT_TRUE(*same);
    idle();

    // The first statement's write goes with the body's error.
    const std::string name = "tx-start-" + testsupport::UniqueSuffix();
    util::Status refused = pool.InTransaction([&](db::Executor& tx) -> util::Status {
      if (auto s = db::ExecOnly(tx, kInsert, {db::P(util::Uuid::NewV4()), db::P(name)}); !s.ok()) {
        return s;
      }
      return util::Error("stopped by the body");
    });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "stopped by the body");
    EXPECT_EQ(*db::QueryCount(pool, kCount, {db::P(name)}), 0);
    idle();

    // A first statement that fails answers its own error.
    util::Status failed = pool.InTransaction(
        [&](db::Executor& tx) -> util::Status { return db::ExecOnly(tx, kDivide, {db::P(0)}); });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message, "ERROR: division by zero (SQLSTATE 22012)");
    idle();

    // A value refused before it is sent still leaves the rest of the body in
    // the transaction.
    const std::string after_refusal = "tx-start-nul-" + testsupport::UniqueSuffix();
    util::Status nul = pool.InTransaction([&](db::Executor& tx) -> util::Status {
      EXPECT_FALSE(db::ExecOnly(tx, kCount, {db::P(std::string("a\0b", 3))}).ok());
      EXPECT_TRUE(
          db::ExecOnly(tx, kInsert, {db::P(util::Uuid::NewV4()), db::P(after_refusal)}).ok());
      return util::Error("stopped by the body");
    });
    EXPECT_FALSE(nul.ok());
    EXPECT_EQ(*db::QueryCount(pool, kCount, {db::P(after_refusal)}), 0);
    idle();

    // A body that runs no statement has nothing to commit.
    EXPECT_TRUE(pool.InTransaction([](db::Executor&) -> util::Status { return util::Ok(); }).ok());
    idle();
  }
}

}  // namespace

namespace {

using PipelinedReadsTest = testsupport::PgTest;

// Reads sent in one round trip answer as they would one by one, the first
// failure is the answer, and the connection is left idle for the next
// statement, whether the statements were prepared before or not.
TEST_F(PipelinedReadsTest, AllReadsAnswerAsAloneAndLeaveTheConnectionIdle) {
  POS_REQUIRE_ENV("POS_TEST_DSN");
  constexpr std::string_view kDouble = "SELECT $1::int * 2 AS n";
  constexpr std::string_view kDivide = "SELECT 10 / $1::int AS n";
  for (const bool prepared_before : {false, true}) {
    SCOPED_TRACE(prepared_before ? "statements prepared before" : "statements new");
    db::PoolOptions options;
    options.max_open = 1;  // every call on the one connection
    db::PostgresDatabase pool(testsupport::Env("POS_TEST_DSN"), options);
    if (prepared_before) {
      ASSERT_TRUE(pool.Exec(kDouble, {db::P(1)}).ok());
      ASSERT_TRUE(pool.Exec(kDivide, {db::P(1)}).ok());
    }
    const auto idle = [&] {
      auto rows = pool.Exec("SELECT txid_current_if_assigned() AS tx, 7 AS seven");
      ASSERT_TRUE(rows.ok()) << rows.error().message;
      EXPECT_TRUE((*rows)[0].IsNull("tx")) << "a transaction is still open";
      EXPECT_EQ((*rows)[0].Int("seven"), 7);
    };

    const db::Params p0 = {db::P(0)}, p1 = {db::P(1)}, p5 = {db::P(5)}, p21 = {db::P(21)};
    const db::Params nul = {db::P(std::string("a\0b", 3))};
    const db::Read three[] = {{kDouble, &p21}, {kDivide, &p5}, {kDouble, &p1}};
    auto all = pool.ExecAll(three);
    ASSERT_TRUE(all.ok()) << all.error().message;
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[0][0].Int("n"), 42);
    EXPECT_EQ((*all)[1][0].Int("n"), 2);
    EXPECT_EQ((*all)[2][0].Int("n"), 2);
    idle();

    const std::string kDivisionByZero = "ERROR: division by zero (SQLSTATE 22012)";
    for (const auto& reads : {std::vector<db::Read>{{kDivide, &p0}, {kDouble, &p1}},
                              std::vector<db::Read>{{kDouble, &p1}, {kDivide, &p0}}}) {
      auto failed = pool.ExecAll(reads);
      ASSERT_FALSE(failed.ok());
      EXPECT_EQ(failed.error().message, kDivisionByZero);
      idle();
    }

    const db::Read with_nul[] = {{kDouble, &p1}, {kDivide, &nul}};
    auto refused = pool.ExecAll(with_nul);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "invalid text value: contains a NUL character");
    idle();
  }
}

}  // namespace
