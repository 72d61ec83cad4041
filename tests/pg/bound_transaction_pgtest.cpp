// A transaction bound to the running code: every statement and transaction of
// that code runs in it, on its one connection, inner transactions as
// savepoints; it commits only through Commit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "internal/db/database.h"
#include "internal/db/statement.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/test_env.h"

namespace {

constexpr std::string_view kInsert =
    "INSERT INTO organizations (id, name, plan_type) VALUES ($1, $2, 'basic')";
constexpr std::string_view kCount = "SELECT COUNT(*) AS count FROM organizations WHERE name = $1";

class BoundTransactionTest : public testsupport::PgTest {
 protected:
  void SetUp() override {
    testsupport::PgTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    POS_REQUIRE_ENV("POS_TEST_DSN");
    // One connection, and little patience for a second: a statement of the
    // bound code that asked the pool for another would fail.
    db::PoolOptions options;
    options.max_open = 1;
    options.acquire_timeout = std::chrono::milliseconds(500);
    pool_ = std::make_unique<db::PostgresDatabase>(testsupport::Env("POS_TEST_DSN"), options);
  }

  static util::Status Insert(db::Executor& executor, const std::string& name) {
    return db::ExecOnly(executor, kInsert, {db::P(util::Uuid::NewV4()), db::P(name)});
  }
  std::int64_t Stored(const std::string& name) const {
    util::Result<std::int64_t> count = db::QueryCount(*db_, kCount, {db::P(name)});
    EXPECT_TRUE(count.ok()) << count.error().message;
    return count.ok() ? *count : -1;
  }
  std::int64_t Txid(db::Executor& executor) const {
    util::Result<db::Rows> rows = executor.Exec("SELECT txid_current() AS tx");
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    return rows.ok() ? (*rows)[0].Int("tx") : -1;
  }

  std::unique_ptr<db::PostgresDatabase> pool_;
};

TEST_F(BoundTransactionTest, StatementsAndInnerTransactionsRunInTheBoundOne) {
  const std::string outer = "bound-outer-" + testsupport::UniqueSuffix();
  const std::string kept = "bound-kept-" + testsupport::UniqueSuffix();
  const std::string undone = "bound-undone-" + testsupport::UniqueSuffix();
  util::Result<std::unique_ptr<db::BoundTransaction>> bound = pool_->BindTransaction();
  ASSERT_TRUE(bound.ok()) << bound.error().message;
  const std::int64_t txid = Txid(*pool_);
  ASSERT_TRUE(Insert(*pool_, outer).ok());

  util::Result<std::int64_t> inner =
      pool_->InTransaction([&](db::Executor& tx) -> util::Result<std::int64_t> {
        if (util::Status inserted = Insert(tx, kept); !inserted.ok()) return inserted.error();
        return Txid(tx);
      });
  ASSERT_TRUE(inner.ok()) << inner.error().message;
  EXPECT_EQ(*inner, txid);
  // An inner body's error undoes what it wrote, and only that; a failed
  // statement inside it leaves the bound transaction usable.
  util::Status refused = pool_->InTransaction([&](db::Executor& tx) -> util::Status {
    if (util::Status inserted = Insert(tx, undone); !inserted.ok()) return inserted;
    return db::ExecOnly(tx, "SELECT 1 / $1::int AS q", {db::P(0)});
  });
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(*db::QueryCount(*pool_, kCount, {db::P(undone)}), 0);
  EXPECT_EQ(*db::QueryCount(*pool_, kCount, {db::P(kept)}), 1);
  EXPECT_EQ(Stored(outer), 0) << "visible before the commit";

  // Another bind while one is held is refused, not nested.
  EXPECT_FALSE(pool_->BindTransaction().ok());

  ASSERT_TRUE((*bound)->Commit().ok());
  EXPECT_EQ(Stored(outer), 1);
  EXPECT_EQ(Stored(kept), 1);
  EXPECT_EQ(Stored(undone), 0);
  // Once committed, statements take the pool's connections again.
  bound->reset();
  EXPECT_NE(Txid(*pool_), txid);
}

// A statement on its own commits at once, also while bound, and does not wait
// for the one connection the bound transaction holds.
TEST_F(BoundTransactionTest, AStatementOnItsOwnCommitsAtOnce) {
  const std::string own = "bound-own-" + testsupport::UniqueSuffix();
  const std::string outer = "bound-own-outer-" + testsupport::UniqueSuffix();
  {
    util::Result<std::unique_ptr<db::BoundTransaction>> bound = pool_->BindTransaction();
    ASSERT_TRUE(bound.ok()) << bound.error().message;
    ASSERT_TRUE(Insert(*pool_, outer).ok());
    ASSERT_TRUE(Insert(pool_->OnItsOwn(), own).ok());
    EXPECT_EQ(Stored(own), 1);
    EXPECT_NE(Txid(pool_->OnItsOwn()), Txid(*pool_));
  }
  EXPECT_EQ(Stored(own), 1) << "kept through the bound transaction's rollback";
  EXPECT_EQ(Stored(outer), 0);
  // Unbound, it is the pool's own statement.
  const std::string unbound = "bound-own-unbound-" + testsupport::UniqueSuffix();
  ASSERT_TRUE(Insert(pool_->OnItsOwn(), unbound).ok());
  EXPECT_EQ(Stored(unbound), 1);
}

TEST_F(BoundTransactionTest, EndingWithoutCommitRollsEverythingBack) {
  const std::string outer = "bound-rollback-" + testsupport::UniqueSuffix();
  const std::string inner = "bound-rollback-inner-" + testsupport::UniqueSuffix();
  {
    util::Result<std::unique_ptr<db::BoundTransaction>> bound = pool_->BindTransaction();
    ASSERT_TRUE(bound.ok()) << bound.error().message;
    ASSERT_TRUE(Insert(*pool_, outer).ok());
    ASSERT_TRUE(pool_->InTransaction([&](db::Executor& tx) { return Insert(tx, inner); }).ok());
  }
  EXPECT_EQ(Stored(outer), 0);
  EXPECT_EQ(Stored(inner), 0);
  // The connection went back idle: the next transaction of the pool works.
  EXPECT_TRUE(pool_->InTransaction([&](db::Executor& tx) { return Insert(tx, outer); }).ok());
  EXPECT_EQ(Stored(outer), 1);
}

TEST_F(BoundTransactionTest, ACommitAfterAFailedStatementIsAFailure) {
  const std::string name = "bound-aborted-" + testsupport::UniqueSuffix();
  util::Result<std::unique_ptr<db::BoundTransaction>> bound = pool_->BindTransaction();
  ASSERT_TRUE(bound.ok()) << bound.error().message;
  ASSERT_TRUE(Insert(*pool_, name).ok());
  EXPECT_FALSE(db::ExecOnly(*pool_, "SELECT 1 / $1::int AS q", {db::P(0)}).ok());
  EXPECT_FALSE((*bound)->Commit().ok());
  bound->reset();
  EXPECT_EQ(Stored(name), 0);
}

// The COMMIT carried by the next statement: it commits with that statement,
// and is never run after a failed one, whether the statement was prepared on
// the connection before (one pipeline) or is sent for the first time.
TEST_F(BoundTransactionTest, TheCommitTravelsWithTheNextStatement) {
  for (const bool prepared_before : {false, true}) {
    SCOPED_TRACE(prepared_before ? "statements prepared before" : "statements new");
    // The carrier's own text, so that the first round sends it new.
    const auto carry = [&](const std::string& name) {
      return db::ExecOnly(*pool_, std::string(kInsert) + " RETURNING id",
                          {db::P(util::Uuid::NewV4()), db::P(name)});
    };
    if (prepared_before) {
      ASSERT_TRUE(carry("bound-warm-" + testsupport::UniqueSuffix()).ok());
      ASSERT_TRUE(db::ExecOnly(*pool_, "SELECT 1 / $1::int AS q", {db::P(1)}).ok());
    }
    const std::string first = "bound-carried-" + testsupport::UniqueSuffix();
    const std::string last = "bound-carrier-" + testsupport::UniqueSuffix();
    {
      util::Result<std::unique_ptr<db::BoundTransaction>> bound = pool_->BindTransaction();
      ASSERT_TRUE(bound.ok()) << bound.error().message;
      ASSERT_TRUE(Insert(*pool_, first).ok());
      (*bound)->CommitWithNextStatement();
      ASSERT_TRUE(carry(last).ok());
      EXPECT_EQ(Stored(first), 1) << "committed with the statement that carried it";
      EXPECT_TRUE((*bound)->Commit().ok());
    }
    EXPECT_EQ(Stored(last), 1);

    const std::string undone = "bound-not-carried-" + testsupport::UniqueSuffix();
    {
      util::Result<std::unique_ptr<db::BoundTransaction>> bound = pool_->BindTransaction();
      ASSERT_TRUE(bound.ok()) << bound.error().message;
      ASSERT_TRUE(Insert(*pool_, undone).ok());
      (*bound)->CommitWithNextStatement();
      EXPECT_FALSE(db::ExecOnly(*pool_, "SELECT 1 / $1::int AS q", {db::P(0)}).ok());
    }
    EXPECT_EQ(Stored(undone), 0);
    // The connection is whole: the pool's next transaction commits.
    const std::string after = "bound-after-" + testsupport::UniqueSuffix();
    EXPECT_TRUE(pool_->InTransaction([&](db::Executor& tx) { return Insert(tx, after); }).ok());
    EXPECT_EQ(Stored(after), 1);
  }
}

}  // namespace
