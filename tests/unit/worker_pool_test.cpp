// The worker pool: where work runs, what reaches the caller, and that work no
// thread started in time never runs.
#include "internal/util/worker_pool.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <thread>

#include "internal/util/socket_wait.h"
#include "tests/support/concurrency.h"

namespace {

using Clock = std::chrono::steady_clock;

// Stands in for an event loop's waiter: while it is current the code counts
// as running on a loop, and its waits block in poll().
class PollWaiter final : public util::SocketWaiter {
 public:
  // Returns false only once the deadline has passed. A poll error other than an interruption ends
  // the wait with true, just as readiness does.
  bool Wait(int fd, util::Readiness readiness, util::Deadline deadline) override {
    pollfd socket{
        fd, static_cast<short>(readiness == util::Readiness::kReadable ? POLLIN : POLLOUT), 0};
    while (true) {
      // Rounds up, so 0.4 ms left becomes 1 ms. Rounding down would give 0 and make the loop spin
      // until the deadline.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      // A negative timeout would make poll wait without end, so a passed deadline becomes 0, a
      // single immediate look. The upper bound keeps the cast to int in range and splits long
      // waits into slices of at most a second.
      const int ready = poll(&socket, 1, static_cast<int>(std::clamp<std::int64_t>(left, 0, 1000)));
      if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
      // A slice that runs out is not yet a timeout, hence the second look at the clock.
      if (ready == 0 && Clock::now() >= deadline) return false;
    }
  }
};

util::Deadline SecondsFromNow(int seconds) { return Clock::now() + std::chrono::seconds(seconds); }

TEST(WorkerPool, OffALoopRunsWorkOnTheCallingThread) {
  util::WorkerPool pool(2);
  ASSERT_FALSE(util::OnEventLoop());
  const std::optional<std::thread::id> ran_on =
      pool.Run([] { return std::this_thread::get_id(); }, SecondsFromNow(10));
  ASSERT_TRUE(ran_on.has_value());
  EXPECT_EQ(*ran_on, std::this_thread::get_id());
}

TEST(WorkerPool, OnALoopRunsWorkOnAPoolThreadAndPassesItsOutcomeBack) {
  util::WorkerPool pool(2);
  PollWaiter waiter;
  util::ScopedWaiter on_loop(waiter);
  ASSERT_TRUE(util::OnEventLoop());

  const std::thread::id caller = std::this_thread::get_id();
  const std::optional<std::thread::id> ran_on =
      pool.Run([] { return std::this_thread::get_id(); }, SecondsFromNow(10));
  ASSERT_TRUE(ran_on.has_value());
  EXPECT_NE(*ran_on, caller);

  const std::optional<int> answer = pool.Run([] { return 6 * 7; }, SecondsFromNow(10));
  EXPECT_EQ(answer, std::optional<int>(42));

  // The exception is thrown on a pool thread and has to surface from Run on this one. The lambda
  // spells out int because a body that only throws would deduce void.
  try {
    (void)pool.Run([]() -> int { throw std::runtime_error("work failed"); }, SecondsFromNow(10));
    ADD_FAILURE() << "the work's exception did not reach the caller";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "work failed");
  }
}

TEST(WorkerPool, WorkNotStartedBeforeItsStartByNeverRuns) {
  // These outlive the pool's block, since the jobs refer to them and the checks after the block
  // read them.
  std::atomic<bool> late_work_ran{false};
  std::optional<int> first;
  testsupport::Signal first_started;
  testsupport::Signal release_first;
  {
    util::WorkerPool pool(1);
    // A request of another loop holds the only pool thread.
    std::thread holder([&] {
      // The holder needs its own waiter: off a loop, Run would execute the job on the holder
      // itself and leave the pool thread free.
      PollWaiter waiter;
      util::ScopedWaiter on_loop(waiter);
      first = pool.Run(
          [&] {
            first_started.Raise();
            (void)release_first.Wait();
            return 1;
          },
          SecondsFromNow(10));
    });
    // Only once the first job is running is the single pool thread certainly busy. A failure is
    // recorded without returning, because leaving with the holder unjoined would terminate the
    // program.
    const bool started = first_started.Wait();
    EXPECT_TRUE(started) << "the first job never started";

    if (started) {
      PollWaiter waiter;
      util::ScopedWaiter on_loop(waiter);
      // The 50 ms pass while the first job still blocks the thread, so Run gives up and returns
      // empty.
      const std::optional<int> late = pool.Run(
          [&] {
            late_work_ran = true;
            return 2;
          },
          Clock::now() + std::chrono::milliseconds(50));
      EXPECT_FALSE(late.has_value());
    }
    // Raised whether or not the first job started, so that a job waiting on it can end and the
    // join can finish.
    release_first.Raise();
    holder.join();
  }  // the pool's thread has ended: anything still queued had its chance
  // Reading this without a lock is sound because the holder, which wrote it, has been joined.
  EXPECT_EQ(first, std::optional<int>(1));
  EXPECT_FALSE(late_work_ran) << "work given up by its caller ran later";
}

}  // namespace
