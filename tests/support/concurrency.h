#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <vector>

#include "internal/db/database.h"
#include "tests/support/http_client.h"

namespace testsupport {

// Runs send(0) ... send(count - 1) on count threads released together, so the
// requests reach the server as close to the same moment as the client allows;
// returns the answers by index.
std::vector<HttpAnswer> SendAtOnce(int count, const std::function<HttpAnswer(int)>& send);

// Runs run(0) ... run(count - 1) on count threads released together, and
// returns when all have ended: statements racing for the same rows.
void RunAtOnce(int count, const std::function<void(int)>& run);

// The server process id of the connection executor runs on (an open transaction's).
std::int64_t BackendPid(db::Executor& executor);

// Waits until at least `waiters` statements wait for locks held by the backend
// pid (false after 20 seconds), asking through observer (the pool): the moment
// a racing request is known to be mid-way, without guessing with sleeps.
bool WaitForWaiters(db::Executor& observer, std::int64_t pid, std::int64_t waiters);

// WaitForWaiters counting also the statements queued behind those waiters:
// a second waiter for one row lock waits for the first, not for pid.
bool WaitForQueue(db::Executor& observer, std::int64_t pid, std::int64_t waiters);

// Waits until the backend pid itself waits for a lock another backend holds
// (false after 20 seconds).
bool WaitUntilBlocked(db::Executor& observer, std::int64_t pid);

// A one-shot signal between the threads of a test. A wait gives up after 20
// seconds, so a broken run fails instead of hanging.
class Signal {
 public:
  void Raise() { promise_.set_value(); }
  bool Wait() const;

 private:
  std::promise<void> promise_;
  std::shared_future<void> future_ = promise_.get_future().share();
};

}  // namespace testsupport
