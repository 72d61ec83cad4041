// The idempotency keys' rows: a claim per organization and key, a waiting
// claim of a key another transaction holds, expired keys taken over, and
// the sweep that deletes expired keys in batches without waiting for held
// ones.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "internal/db/statement.h"
#include "internal/processor/idempotency_key_sweep.h"
#include "internal/repository/idempotency_key_repository.h"
#include "internal/util/time_util.h"
#include "tests/support/concurrency.h"
#include "tests/support/pg_fixture.h"
#include "tests/support/stand_ins.h"
#include "tests/support/test_env.h"

namespace {

// Two different request hashes let a test tell from the stored value which claim wrote the row.
constexpr std::string_view kHash =
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
constexpr std::string_view kOtherHash =
    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

// The repository shares clock_ with the test, so moving the clock ages keys without waiting.
// clock_ has to be declared before keys_, whose initializer uses it. The random organization in
// scope_ keeps one test's keys out of another's counts.
class IdempotencyKeyRepositoryTest : public testsupport::PgTest {
 protected:
  // Answers true when the key was obtained. A refused claim and a failed statement both give
  // false, but the failed statement also records a test failure, so the two cannot be confused.
  bool Claim(db::Executor& executor, const util::OrganizationScope& scope, const std::string& key,
             std::string_view hash = kHash) {
    util::Result<bool> claimed = keys_.Claim(executor, scope, key, hash);
    EXPECT_TRUE(claimed.ok()) << claimed.error().message;
    return claimed.ok() && *claimed;
  }
  // The rows of the test's organization.
  std::int64_t Rows() const {
    return *db::QueryCount(
        *db_, "SELECT COUNT(*) AS count FROM idempotency_keys WHERE organization_id = $1",
        {db::P(scope_.organization_id())});
  }

  std::shared_ptr<testsupport::FixedClock> clock_ =
      std::make_shared<testsupport::FixedClock>(util::Now());
  repository::IdempotencyKeyRepositoryImpl keys_{clock_};
  util::OrganizationScope scope_{util::Uuid::NewV4()};
};

TEST_F(IdempotencyKeyRepositoryTest, AKeyIsClaimedOncePerOrganizationAndKeepsItsAnswer) {
  EXPECT_TRUE(Claim(*db_, scope_, "k1"));
  // Sent with a different hash so that the check on the stored hash below can show whether the
  // refused claim overwrote anything.
  EXPECT_FALSE(Claim(*db_, scope_, "k1", kOtherHash));
  EXPECT_TRUE(Claim(*db_, util::OrganizationScope(util::Uuid::NewV4()), "k1"));
  EXPECT_TRUE(Claim(*db_, scope_, "K1")) << "keys compare exactly";

  // The body holds escaped quotes and a non-ASCII letter, which shows that an answer comes back
  // exactly as it was kept.
  const entities::IdempotencyKey answer{
      .status = 201, .content_type = "application/json", .body = "{\"a\": \"é\"}"};
  ASSERT_TRUE(keys_.KeepAnswer(*db_, scope_, "k1", answer).ok());
  util::Result<entities::IdempotencyKey> kept = keys_.Get(*db_, scope_, "k1");
  ASSERT_TRUE(kept.ok()) << kept.error().message;
  EXPECT_EQ(kept->request_hash, kHash) << "a refused claim changes nothing";
  EXPECT_EQ(kept->status, 201);
  EXPECT_EQ(kept->content_type, "application/json");
  EXPECT_EQ(kept->body, answer.body);
  EXPECT_TRUE(
      keys_.Get(*db_, util::OrganizationScope(util::Uuid::NewV4()), "k1").error().IsNotFound());
}

TEST_F(IdempotencyKeyRepositoryTest, AClaimWaitsForTheHolderAndTakesTheKeyOnlyAfterARollback) {
  // Runs the same race twice and changes only how the holder ends: a commit leaves the key taken,
  // a rollback leaves it free.
  for (const bool holder_commits : {true, false}) {
    SCOPED_TRACE(holder_commits ? "holder commits" : "holder rolls back");
    // Each round needs its own key, because the round that commits leaves its row behind.
    const std::string key = "race-" + testsupport::UniqueSuffix();
    testsupport::Signal held;
    testsupport::Signal release;
    // A plain integer is enough: the holder writes it before raising held, and the test reads it
    // after waiting for held.
    std::int64_t holder_pid = 0;
    std::thread holder([&] {
      (void)db_->InTransaction([&](db::Executor& tx) -> util::Status {
        holder_pid = testsupport::BackendPid(tx);
        EXPECT_TRUE(Claim(tx, scope_, key));
        held.Raise();
        EXPECT_TRUE(release.Wait());
        if (holder_commits) return util::Ok();
        // Answering an error is what makes the transaction roll back. The outcome is intended, so
        // the result of InTransaction is discarded above.
        return util::Error("the holder's work failed");
      });
    });
    ASSERT_TRUE(held.Wait());
    bool second = false;
    // This claim blocks until the holder ends, so it needs a thread of its own. On the test's
    // thread it would keep release from being raised.
    std::thread waiter([&] { second = Claim(*db_, scope_, key); });
    // Without this wait the second claim could start after the holder had finished, and the test
    // would pass without any waiting having taken place.
    EXPECT_TRUE(testsupport::WaitForWaiters(*db_, holder_pid, 1));
    release.Raise();
    holder.join();
    waiter.join();
    EXPECT_EQ(second, !holder_commits);
  }
}

TEST_F(IdempotencyKeyRepositoryTest, AnExpiredKeyIsTakenOver) {
  ASSERT_TRUE(Claim(*db_, scope_, "old"));
  const util::Timestamp start = clock_->Now();
  // One second short of the limit the key still counts as held. At exactly 24 hours, set below, it
  // can be taken, so the limit itself belongs to the expired side.
  clock_->Set(start + std::chrono::hours(24) - std::chrono::seconds(1));
  EXPECT_FALSE(Claim(*db_, scope_, "old", kOtherHash)) << "still alive just before 24 hours";
  clock_->Set(start + std::chrono::hours(24));
  EXPECT_TRUE(Claim(*db_, scope_, "old", kOtherHash));
  util::Result<entities::IdempotencyKey> taken = keys_.Get(*db_, scope_, "old");
  ASSERT_TRUE(taken.ok()) << taken.error().message;
  EXPECT_EQ(taken->request_hash, kOtherHash);
  // No answer has been kept under this key, so its status reads 0.
  EXPECT_EQ(taken->status, 0);
  // The takeover happened at 24 hours, so the key is 23 hours old here. Measured from the first
  // claim it would be 47 hours old and free to take.
  clock_->Set(start + std::chrono::hours(47));
  EXPECT_FALSE(Claim(*db_, scope_, "old")) << "young again from its takeover";
}

// The servers of the other suites sweep the same database by the real
// clock. This test's keys are 23 hours old: young to them, so only this
// test deletes them, and its sweep, two hours ahead, takes nothing younger
// than 22 hours of the other suites' keys.
TEST_F(IdempotencyKeyRepositoryTest, TheSweepDeletesExpiredKeysInBatchesAndSkipsHeldOnes) {
  const util::Timestamp start = util::Now() - std::chrono::hours(23);
  clock_->Set(start);
  ASSERT_TRUE(Claim(*db_, scope_, "held"));
  // One statement adds 1202 keys of the same age as "held", which makes 1203 keys due for deletion
  // once the clock moves on.
  ASSERT_TRUE(db::ExecOnly(*db_,
                           "INSERT INTO idempotency_keys (organization_id, key, request_hash, "
                           "created_at) SELECT $1, 'bulk-' || n, $2, $3 "
                           "FROM generate_series(1, 1202) AS n",
                           {db::P(scope_.organization_id()), db::P(kHash), db::P(start)})
                  .ok());
  // The clock now stands two hours ahead of the real one. The earlier keys are 25 hours old by it,
  // and "young" is claimed at age zero.
  clock_->Set(start + std::chrono::hours(25));
  ASSERT_TRUE(Claim(*db_, scope_, "young"));

  // A request holds "held" (taking it over) while the sweep runs.
  testsupport::Signal held;
  testsupport::Signal release;
  std::thread holder([&] {
    (void)db_->InTransaction([&](db::Executor& tx) -> util::Status {
      EXPECT_TRUE(Claim(tx, scope_, "held", kOtherHash));
      held.Raise();
      EXPECT_TRUE(release.Wait());
      return util::Error("rolled back");
    });
  });
  ASSERT_TRUE(held.Wait());
  // Although more keys are due, one call stops at its limit of 500. That leaves 702 of the bulk
  // keys for the sweep.
  util::Result<std::int64_t> batch = keys_.DeleteExpired(*db_, 500);
  ASSERT_TRUE(batch.ok()) << batch.error().message;
  EXPECT_EQ(*batch, 500);
  // Runs before release is raised, so the sweep has to finish while another transaction still has
  // the "held" row locked.
  util::Result<std::int64_t> swept = processor::SweepExpiredIdempotencyKeys(*db_, keys_);
  release.Raise();
  holder.join();
  ASSERT_TRUE(swept.ok()) << swept.error().message;
  // A lower bound, because the sweep is not limited to this organization and may also delete
  // expired keys of others.
  EXPECT_GE(*swept, 702);
  // The two rows left are "held", passed over while locked, and "young", not yet expired.
  EXPECT_EQ(Rows(), 2);
  EXPECT_TRUE(keys_.Get(*db_, scope_, "held").ok());
  EXPECT_TRUE(keys_.Get(*db_, scope_, "young").ok());
}

}  // namespace
