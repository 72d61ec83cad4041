#pragma once

#include <chrono>

namespace util {

using Deadline = std::chrono::steady_clock::time_point;

enum class Readiness { kReadable, kWritable };

// How the running code waits for a socket. Request handlers run as coroutines
// on the server's event loops: there a wait suspends the coroutine and frees
// the thread for other requests. Everywhere else (start-up, command-line
// tools, tests) a wait blocks the calling thread in poll().
class SocketWaiter {
 public:
  virtual ~SocketWaiter() = default;
  // True when fd is ready; false when the deadline passed first.
  virtual bool Wait(int fd, Readiness readiness, Deadline deadline) = 0;
};

// The waiter of the calling code: the running coroutine's, else the blocking one.
SocketWaiter& CurrentWaiter();
// True while a coroutine of an event loop runs on this thread.
bool OnEventLoop();

// Makes waiter the current one of this thread and returns the one it replaces.
// An event loop sets its coroutine's waiter while the coroutine runs and clears
// it whenever the coroutine suspends, so no other code sees it.
SocketWaiter* ExchangeCurrentWaiter(SocketWaiter* waiter);

class ScopedWaiter {
 public:
  explicit ScopedWaiter(SocketWaiter& waiter) : previous_(ExchangeCurrentWaiter(&waiter)) {}
  ~ScopedWaiter() { ExchangeCurrentWaiter(previous_); }
  ScopedWaiter(const ScopedWaiter&) = delete;
  ScopedWaiter& operator=(const ScopedWaiter&) = delete;

 private:
  SocketWaiter* previous_;
};

// A one-shot signal: one party waits for it (with a deadline) through the
// current waiter, any thread fires it. Backed by an eventfd, so a coroutine
// waits for it like for any socket.
class WakeUp {
 public:
  WakeUp();
  ~WakeUp();
  WakeUp(const WakeUp&) = delete;
  WakeUp& operator=(const WakeUp&) = delete;

  // True once fired; false when the deadline passed first.
  bool Wait(Deadline deadline);
  void Fire();

 private:
  int fd_;
};

}  // namespace util
