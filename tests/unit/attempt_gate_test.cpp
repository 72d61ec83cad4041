// The bound on attempts in flight per key behind the sign-in brake: threads
// stand in for the coroutines, and wait in poll() as they would on a loop.
#include "internal/util/attempt_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/stand_ins.h"

namespace {

using Outcome = util::AttemptGate::Outcome;
using std::chrono::seconds;

// The window of every limiter in these tests. The fixture's clock is not moved here, so a counted
// failure stays in its window for the whole test.
constexpr seconds kMinute{60};

// Deadlines run on the steady clock, apart from the limiter's fixed one: waits pass in real time
// while the failure window stands still.
util::Deadline In(std::chrono::milliseconds wait) {
  return std::chrono::steady_clock::now() + wait;
}
constexpr std::chrono::milliseconds kLongWait{30'000};

class AttemptGateTest : public testing::Test {
 protected:
  // The test keeps a share of the gate's limiter, so it can count failures ahead with Take and
  // read the rest with Left. Each call replaces both objects, so no failure carries over from an
  // earlier Build.
  void Build(int limit) {
    failures_ = std::make_shared<util::RateLimiter>(clock_, limit, kMinute);
    gate_ = std::make_unique<util::AttemptGate>(failures_);
  }
  // If the entry is refused or times out, the expectation records it and std::get then throws, so
  // a test does not go on without its pass.
  util::AttemptGate::Pass Admitted(std::string_view key) {
    auto entered = gate_->Enter(key, In(kLongWait));
    EXPECT_TRUE(std::holds_alternative<util::AttemptGate::Pass>(entered));
    return std::move(std::get<util::AttemptGate::Pass>(entered));
  }

  std::shared_ptr<testsupport::FixedClock> clock_ =
      std::make_shared<testsupport::FixedClock>(util::Timestamp{} + std::chrono::hours(1000));
  std::shared_ptr<util::RateLimiter> failures_;
  std::unique_ptr<util::AttemptGate> gate_;
};

TEST_F(AttemptGateTest, AttemptsAtOnceNeverOutnumberTheFailuresLeftAndOnlyFailuresCount) {
  struct Case {
    const char* name;
    int limit;
    int failed_before;
    Outcome outcome;
    int passed;  // of kAttempts
  };
  constexpr int kAttempts = 24;
  const std::vector<Case> cases = {
      {"all fail: only the limit is checked", 5, 0, Outcome::kFailed, 5},
      {"all succeed: none is refused", 3, 0, Outcome::kSucceeded, kAttempts},
      {"server failures: none counts", 4, 0, Outcome::kUncounted, kAttempts},
      {"earlier failures leave fewer slots", 5, 3, Outcome::kUncounted, kAttempts},
      {"earlier failures and more fail", 5, 3, Outcome::kFailed, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.limit);
    for (int i = 0; i < c.failed_before; ++i) ASSERT_TRUE(failures_->Take("k").admitted);
    // The slots left for attempts at once: with limit 5 and 3 earlier failures, 2.
    const int bound = c.limit - c.failed_before;
    std::atomic<int> in_flight{0};
    std::atomic<int> most_in_flight{0};
    std::atomic<int> passed{0};
    std::atomic<int> limited{0};
    // Holds every thread until all 24 have been created, so that they reach the gate together.
    std::latch start(kAttempts);
    std::vector<std::thread> threads;
    for (int t = 0; t < kAttempts; ++t) {
      threads.emplace_back([&] {
        start.arrive_and_wait();
        auto entered = gate_->Enter("k", In(kLongWait));
        if (std::holds_alternative<util::AttemptGate::Limited>(entered)) {
          ++limited;
          return;
        }
        auto& pass = std::get<util::AttemptGate::Pass>(entered);
        const int now = ++in_flight;
        int most = most_in_flight;
        // A failed exchange reloads most, so the loop ends once another thread has recorded an
        // equal or higher peak: with now 3 and most 1, a peak of 4 stored meanwhile stops it.
        while (now > most && !most_in_flight.compare_exchange_weak(most, now)) {
        }
        // Long enough for the others to pile up behind this one.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Must come before End: once the slot is given back, the next thread may raise in_flight,
        // and counting this one still would push the peak above the bound.
        --in_flight;
        ++passed;
        pass.End(c.outcome);
      });
    }
    for (std::thread& thread : threads) thread.join();
    // Read after the joins, so the counts are final. In the last case 2 of 24 pass, both fail, and
    // the other 22 are limited.
    EXPECT_EQ(passed, c.passed);
    EXPECT_EQ(limited, kAttempts - c.passed);
    EXPECT_LE(most_in_flight, bound);
    EXPECT_GE(most_in_flight, 1);
  }
}

TEST_F(AttemptGateTest, AWaiterGivesUpAtItsDeadlineAndLeavesTheQueue) {
  Build(1);
  util::AttemptGate::Pass held = Admitted("k");
  auto late = gate_->Enter("k", In(std::chrono::milliseconds(20)));
  EXPECT_TRUE(std::holds_alternative<util::AttemptGate::TimedOut>(late));
  EXPECT_EQ(failures_->Left("k").left, 1);  // waiting counted nothing
  // Uncounted, because a failure would use up the limit of 1 and the next entry would be refused.
  held.End(Outcome::kUncounted);
  Admitted("k");  // the next is let in at once, and ends uncounted unseen
  EXPECT_EQ(failures_->Left("k").left, 1);
}

TEST_F(AttemptGateTest, WaitersAreRefusedOnceTheKeyUsedUpItsFailures) {
  Build(1);
  util::AttemptGate::Pass held = Admitted("k");
  std::variant<util::AttemptGate::Pass, util::AttemptGate::Limited, util::AttemptGate::TimedOut>
      waited;
  // Waiting when the failure lands, or arriving after it: refused either way.
  std::thread waiter([&] { waited = gate_->Enter("k", In(kLongWait)); });
  // This one failure reaches the limit of 1, so the freed slot must not go to the waiter.
  held.End(Outcome::kFailed);
  waiter.join();
  ASSERT_TRUE(std::holds_alternative<util::AttemptGate::Limited>(waited));
  EXPECT_EQ(std::get<util::AttemptGate::Limited>(waited).retry_after, kMinute);
}

TEST_F(AttemptGateTest, APassLeftUnendedIsUncountedAndKeysAreApart) {
  Build(1);
  {
    util::AttemptGate::Pass dropped = Admitted("k");
    // The slot moves along with the pass: the moved-from object must not give it back a second
    // time when both go out of scope.
    util::AttemptGate::Pass moved = std::move(dropped);
    util::AttemptGate::Pass other = Admitted("other");  // its own slot
    other.End(Outcome::kFailed);
  }
  EXPECT_EQ(failures_->Left("k").left, 1);
  EXPECT_EQ(failures_->Left("other").left, 0);
  // Gets in without a wait only if the block above gave the slot of "k" back.
  Admitted("k").End(Outcome::kSucceeded);
}

TEST_F(AttemptGateTest, ALimitOfZeroBoundsNothing) {
  Build(0);
  std::vector<util::AttemptGate::Pass> held;
  // With a limit of 1 the second entry would wait for the first pass; here 100 are held together,
  // and their failures do not stop the entry after them.
  for (int i = 0; i < 100; ++i) held.push_back(Admitted("k"));
  for (util::AttemptGate::Pass& pass : held) pass.End(Outcome::kFailed);
  Admitted("k");
}

}  // namespace
