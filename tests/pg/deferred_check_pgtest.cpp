// A check the request's next read carries (db::Database::DeferCheck): it
// travels in that read's round trip, is judged before the read's rows are
// handed out, and a refusal stops everything the request would run after it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "internal/db/database.h"
#include "internal/db/statement.h"
#include "internal/util/uuid.h"
#include "tests/support/pg_fixture.h"

namespace {

using DeferredCheckTest = testsupport::PgTest;

// now() is the time its transaction began: the check and a read show the same
// one only when they travelled together, in one implicit transaction.
constexpr std::string_view kNow = "SELECT now()::text AS t";

// A table of the test's own, so that what ran can be counted.
class WritesTable {
 public:
  explicit WritesTable(db::Database& db)
      : db_(db), name_("deferred_check_" + util::Uuid::NewV4().ToString().substr(0, 8)) {
    EXPECT_TRUE(db_.Exec("CREATE TABLE " + name_ + " (n int)").ok());
  }
  ~WritesTable() { (void)db_.Exec("DROP TABLE " + name_); }
  std::string Insert() const { return "INSERT INTO " + name_ + " VALUES (1)"; }
  std::int64_t Count() const {
    auto rows = db_.Exec("SELECT COUNT(*) AS n FROM " + name_);
    return rows.ok() ? (*rows)[0].Int("n") : -1;
  }

 private:
  db::Database& db_;
  const std::string name_;
};

TEST_F(DeferredCheckTest, TheNextReadCarriesTheCheckAndHearsItsVerdictFirst) {
  std::vector<std::string> heard;
  auto check = db_->DeferCheck(std::string(kNow), {}, [&](util::Result<db::Rows> rows) {
    EXPECT_TRUE(rows.ok());
    heard.push_back(rows.ok() ? (*rows)[0].Text("t") : "");
    return util::Ok();
  });
  EXPECT_TRUE(heard.empty()) << "judged before any read";

  auto read = db_->Exec(kNow);
  ASSERT_TRUE(read.ok()) << read.error().message;
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ((*read)[0].Text("t"), heard[0]) << "not in the check's round trip";

  // Passed: later statements run on their own, and the verdict stays.
  auto later = db_->Exec(kNow);
  ASSERT_TRUE(later.ok());
  EXPECT_NE((*later)[0].Text("t"), heard[0]);
  EXPECT_TRUE(check->Settle().ok());
  EXPECT_EQ(heard.size(), 1u);
}

// A batch of reads waits for the verdict: the check runs on its own first.
TEST_F(DeferredCheckTest, ABatchOfReadsWaitsForTheVerdict) {
  std::vector<std::string> heard;
  auto check = db_->DeferCheck(std::string(kNow), {}, [&](util::Result<db::Rows> rows) {
    heard.push_back(rows.ok() ? (*rows)[0].Text("t") : "");
    return util::Ok();
  });
  const db::Params none, p21 = {db::P(21)};
  const db::Read reads[] = {{kNow, &none}, {"SELECT $1::int * 2 AS n", &p21}};
  auto both = db_->ExecAll(reads);
  ASSERT_TRUE(both.ok()) << both.error().message;
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NE((*both)[0][0].Text("t"), heard[0]) << "the batch carried the check";
  EXPECT_EQ((*both)[1][0].Int("n"), 42);
}

TEST_F(DeferredCheckTest, ARefusalVoidsTheCarryingReadAndStopsEverythingAfterIt) {
  WritesTable table(*db_);
  int judged = 0;
  auto check = db_->DeferCheck("SELECT 1 AS one", {}, [&](util::Result<db::Rows> rows) {
    ++judged;
    EXPECT_TRUE(rows.ok());
    return util::Status(util::Error("caller refused"));
  });
  auto read = db_->Exec("SELECT 5 AS five");
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message, "caller refused");

  EXPECT_EQ(db_->Exec(table.Insert()).error().message, "caller refused");
  const db::Params none;
  const db::Read reads[] = {{kNow, &none}, {kNow, &none}};
  EXPECT_EQ(db_->ExecAll(reads).error().message, "caller refused");
  bool body_ran = false;
  const util::Status tx = db_->InTransaction([&](db::Executor& executor) -> util::Status {
    body_ran = true;
    auto inserted = executor.Exec(table.Insert());
    if (!inserted.ok()) return inserted.error();
    return util::Ok();
  });
  EXPECT_FALSE(tx.ok());
  EXPECT_FALSE(body_ran);
  EXPECT_FALSE(db_->BindTransaction().ok());
  EXPECT_EQ(judged, 1);

  check.reset();  // the request ended
  EXPECT_EQ(table.Count(), 0);
}

// Anything but a plain read may write: the check is heard on its own first.
TEST_F(DeferredCheckTest, AWriteOrATransactionWaitsForTheVerdict) {
  WritesTable table(*db_);
  for (const bool pass : {false, true}) {
    SCOPED_TRACE(pass ? "passed" : "refused");
    std::vector<std::string> events;
    auto check = db_->DeferCheck("SELECT 1 AS one", {}, [&](util::Result<db::Rows>) {
      events.push_back("judged");
      return pass ? util::Ok() : util::Status(util::Error("caller refused"));
    });
    const util::Status written = db_->InTransaction([&](db::Executor& tx) -> util::Status {
      events.push_back("body");
      auto inserted = tx.Exec(table.Insert());
      if (!inserted.ok()) return inserted.error();
      return util::Ok();
    });
    EXPECT_EQ(written.ok(), pass);
    EXPECT_EQ(db_->Exec(table.Insert()).ok(), pass);
    const std::vector<std::string> expected =
        pass ? std::vector<std::string>{"judged", "body"} : std::vector<std::string>{"judged"};
    EXPECT_EQ(events, expected);
  }
  EXPECT_EQ(table.Count(), 2);
}

TEST_F(DeferredCheckTest, SettleRunsTheCheckAloneWhenNoReadCarriedIt) {
  int judged = 0;
  auto check = db_->DeferCheck("SELECT $1::int AS n", {db::P(7)}, [&](util::Result<db::Rows> rows) {
    ++judged;
    EXPECT_EQ(rows.ok() ? (*rows)[0].Int("n") : 0, 7);
    return util::Ok();
  });
  EXPECT_TRUE(check->Settle().ok());
  EXPECT_TRUE(check->Settle().ok());
  EXPECT_EQ(judged, 1);
  EXPECT_TRUE(db_->Exec("SELECT 1 AS one").ok());
  EXPECT_EQ(judged, 1);
}

// The check's own failure is the judge's to weigh; a failed check skips the
// read behind it.
TEST_F(DeferredCheckTest, TheChecksOwnFailureReachesTheJudge) {
  std::string heard;
  auto check = db_->DeferCheck("SELECT 1 / 0 AS x", {}, [&](util::Result<db::Rows> rows) {
    heard = rows.ok() ? "rows" : rows.error().message;
    return rows.ok() ? util::Ok() : util::Status(rows.error());
  });
  auto read = db_->Exec("SELECT 5 AS five");
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(heard, "ERROR: division by zero (SQLSTATE 22012)");
  EXPECT_EQ(read.error().message, heard);
  check.reset();
  auto idle = db_->Exec("SELECT txid_current_if_assigned() AS tx");
  ASSERT_TRUE(idle.ok()) << idle.error().message;
  EXPECT_TRUE((*idle)[0].IsNull("tx")) << "a transaction is still open";
}

}  // namespace
