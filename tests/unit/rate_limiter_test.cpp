// The in-memory limiter behind the sign-in and sign-up brakes, on a clock the
// tests move.
#include "internal/util/rate_limiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/stand_ins.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Exercises a limiter that counts takes per key within a window of this length. The fixture owns a
// clock that moves only through Advance, so waits are exact and no test sleeps. Take uses up a
// slot, Left reads without counting, and Reset drops a key's count. Later tests cover the bound on
// stored keys, long keys, a clock set back and concurrent callers.
constexpr seconds kMinute{60};

class RateLimiterTest : public testing::Test {
 protected:
  // The limiter shares clock_, so a later Advance changes the time it sees.
  util::RateLimiter Limiter(int limit, std::size_t max_keys = 100) {
    return util::RateLimiter(clock_, limit, kMinute, max_keys);
  }
  // A negative step is allowed and moves the clock back.
  void Advance(std::chrono::microseconds by) { clock_->Set(clock_->Now() + by); }

  // Starting 1000 hours after the epoch keeps the time positive when a test steps back an hour.
  std::shared_ptr<testsupport::FixedClock> clock_ =
      std::make_shared<testsupport::FixedClock>(util::Timestamp{} + std::chrono::hours(1000));
};

TEST_F(RateLimiterTest, RefusesAKeyPastItsLimitUntilTheWindowEnds) {
  util::RateLimiter limiter = Limiter(3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Take("a@example.com").admitted) << i;
  Advance(milliseconds(20'500));
  const util::RateLimiter::Admission refused = limiter.Take("a@example.com");
  EXPECT_FALSE(refused.admitted);
  EXPECT_EQ(refused.retry_after, seconds(40));  // 39.5 s left, rounded up
  // A refusal takes no slot: the key is free again when its window ends.
  EXPECT_TRUE(limiter.Take("b@example.com").admitted);
  // 59.9 s have now passed; the 0.1 s left is still rounded up to a whole second. The next 100 ms
  // reach exactly 60 s, at which point the window is already over.
  Advance(milliseconds(39'400));
  EXPECT_EQ(limiter.Take("a@example.com").retry_after, seconds(1));
  Advance(milliseconds(100));
  EXPECT_TRUE(limiter.Take("a@example.com").admitted);
}

TEST_F(RateLimiterTest, LeftTellsWhatTakeWouldAnswerWithoutCounting) {
  util::RateLimiter limiter = Limiter(2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.Left("k").left, 2) << i;
  ASSERT_TRUE(limiter.Take("k").admitted);
  EXPECT_EQ(limiter.Left("k").left, 1);
  Advance(milliseconds(20'500));
  ASSERT_TRUE(limiter.Take("k").admitted);
  const util::RateLimiter::Room none = limiter.Left("k");
  EXPECT_EQ(none.left, 0);
  EXPECT_EQ(none.retry_after, seconds(40));
  // Both calls round the same 39.5 s up to 40, so a caller may quote the wait from Left without
  // trying Take.
  EXPECT_EQ(limiter.Take("k").retry_after, none.retry_after);
  Advance(milliseconds(39'500));  // the window ended
  EXPECT_EQ(limiter.Left("k").left, 2);
  // With no limit in force, Left reports a very large number instead of 0, which would read as
  // refused.
  EXPECT_GT(Limiter(0).Left("k").left, 1'000'000);
}

TEST_F(RateLimiterTest, ResetForgetsTheKey) {
  util::RateLimiter limiter = Limiter(1);
  ASSERT_TRUE(limiter.Take("k").admitted);
  ASSERT_FALSE(limiter.Take("k").admitted);
  limiter.Reset("k");
  EXPECT_TRUE(limiter.Take("k").admitted);
  // Reset gives back a fresh count, not an exemption: the limit of one applies again.
  EXPECT_FALSE(limiter.Take("k").admitted);
}

TEST_F(RateLimiterTest, ALimitOfZeroAdmitsEverything) {
  util::RateLimiter limiter = Limiter(0);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limiter.Take("k").admitted) << i;
}

TEST_F(RateLimiterTest, KeysAreBoundedEndedWindowsFirstThenTheOldest) {
  util::RateLimiter limiter = Limiter(1, /*max_keys=*/2);
  ASSERT_TRUE(limiter.Take("old").admitted);
  Advance(seconds(30));
  ASSERT_TRUE(limiter.Take("young").admitted);
  // 61 s have passed for old and 31 s for young.
  Advance(seconds(31));  // old's window ended, young's runs

  // The ended key makes room: young is still counted.
  ASSERT_TRUE(limiter.Take("new").admitted);
  EXPECT_FALSE(limiter.Take("young").admitted);
  EXPECT_FALSE(limiter.Take("new").admitted);

  // Full of running windows: the oldest goes.
  ASSERT_TRUE(limiter.Take("newest").admitted);
  // young's window began at 30 s and new's at 61 s, so young was the one dropped for newest.
  EXPECT_TRUE(limiter.Take("young").admitted);  // forgotten, so counted afresh
}

TEST_F(RateLimiterTest, LongKeysCountByTheirFirstBytes) {
  util::RateLimiter limiter = Limiter(1);
  const std::string prefix(util::RateLimiter::kMaxKeyBytes, 'x');
  ASSERT_TRUE(limiter.Take(prefix + "one").admitted);
  EXPECT_FALSE(limiter.Take(prefix + "two").admitted);
  // One byte shorter than the cut, so this is a different key with its own count.
  EXPECT_TRUE(limiter.Take(prefix.substr(1)).admitted);
}

TEST_F(RateLimiterTest, AClockThatStepsBackStartsTheKeyAfresh) {
  util::RateLimiter limiter = Limiter(1);
  ASSERT_TRUE(limiter.Take("k").admitted);
  ASSERT_FALSE(limiter.Take("k").admitted);
  // Now is before the window's start; the old count is dropped and a full minute runs from the new
  // time.
  Advance(-std::chrono::hours(1));
  EXPECT_TRUE(limiter.Take("k").admitted);
  EXPECT_EQ(limiter.Take("k").retry_after, kMinute);
}

TEST_F(RateLimiterTest, ThreadsTakingOneKeyTogetherGetExactlyTheLimit) {
  constexpr int kLimit = 50;
  // The threads use 101 keys in all, well below 1000, so "shared" is never pushed out and admitted
  // anew.
  util::RateLimiter limiter = Limiter(kLimit, /*max_keys=*/1000);
  std::atomic<int> admitted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Eight threads make 800 tries for 50 slots; a race in counting would show as a different
    // total.
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        if (limiter.Take("shared").admitted) ++admitted;
        limiter.Take("own-" + std::to_string(i));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(admitted.load(), kLimit);
}

}  // namespace
