/*
 * Helps tests provoke races and see when they happen. RunAtOnce releases a group of threads
 * together, while the Wait functions poll PostgreSQL until other backends are stuck behind a lock.
 * A test takes the pid of its open transaction from BackendPid and passes it on with a separate
 * connection as observer.
 */
#include "tests/support/concurrency.h"

#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <thread>

#include "internal/db/statement.h"

namespace testsupport {

std::vector<HttpAnswer> SendAtOnce(int count, const std::function<HttpAnswer(int)>& send) {
  // Sized before the threads start, so each one writes its own element and no lock is needed.
  std::vector<HttpAnswer> answers(count);
  RunAtOnce(count, [&](int i) { answers[i] = send(i); });
  return answers;
}

void RunAtOnce(int count, const std::function<void(int)>& run) {
  std::latch start(count);
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (int i = 0; i < count; ++i) {
    // The index is captured by value, since the loop changes i while threads are starting.
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      run(i);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

std::int64_t BackendPid(db::Executor& executor) {
  const util::Result<db::Rows> own = executor.Exec("SELECT pg_backend_pid() AS pid");
  EXPECT_TRUE(own.ok()) << own.error().message;
  // Returns 0 after a failed query, with the failure already recorded.
  return own.ok() ? (*own)[0].Int("pid") : 0;
}

namespace {

// How long a test waits for another thread or transaction before it gives up.
constexpr std::chrono::seconds kPatience{20};

}  // namespace

// Counts only backends blocked directly by pid. A failed query gives false at once, just like
// running out of time.
bool WaitForWaiters(db::Executor& observer, std::int64_t pid, std::int64_t waiters) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    const util::Result<std::int64_t> blocked = db::QueryCount(
        observer,
        "SELECT COUNT(*) AS count FROM pg_stat_activity WHERE $1 = ANY(pg_blocking_pids(pid))",
        {db::P(pid)});
    if (!blocked.ok()) return false;
    if (*blocked >= waiters) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool WaitForQueue(db::Executor& observer, std::int64_t pid, std::int64_t waiters) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    // Starts from the direct waiters and adds whoever waits for them, step by step. If 101 waits
    // for 100 and 102 waits for 101, this counts 2 for pid 100 where WaitForWaiters counts 1.
    // UNION drops repeated pids, which also ends the recursion when backends wait for each other.
    const util::Result<std::int64_t> queued = db::QueryCount(
        observer,
        "WITH RECURSIVE queue(pid) AS ("
        "SELECT pid FROM pg_stat_activity WHERE $1 = ANY(pg_blocking_pids(pid)) UNION "
        "SELECT a.pid FROM pg_stat_activity a JOIN queue q ON q.pid = "
        "ANY(pg_blocking_pids(a.pid))) "
        "SELECT COUNT(*) AS count FROM queue",
        {db::P(pid)});
    if (!queued.ok()) return false;
    if (*queued >= waiters) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool WaitUntilBlocked(db::Executor& observer, std::int64_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    const util::Result<db::Rows> rows =
        observer.Exec("SELECT cardinality(pg_blocking_pids($1::int)) > 0 AS waiting", {db::P(pid)});
    if (!rows.ok()) {
      ADD_FAILURE() << rows.error().message;
      return false;
    }
    if ((*rows)[0].Bool("waiting")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Waiting does not consume the signal, so several threads can wait, and a wait after Raise returns
// true at once.
bool Signal::Wait() const { return future_.wait_for(kPatience) == std::future_status::ready; }

}  // namespace testsupport
