#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>

namespace util {

using Deadline = std::chrono::steady_clock::time_point;

enum class Readiness { kReadable, kWritable };

// What a request keeps for itself while it runs (StrandLocal).
enum class StrandSlot {
  kBoundTransaction,  // the connection it has bound (db::Database::BindTransaction)
  kDeferredCheck,     // a check its next read carries (db::Database::DeferCheck)
  kHeldLogLines,      // its log lines kept back until that check is heard (logger::HeldLines)
};
inline constexpr std::size_t kStrandSlots = 3;

// A socket waited on many times, such as a pooled database connection's. An
// event loop keeps it registered between waits instead of registering it for
// each; the registration belongs to one loop (its home) and moves when another
// loop waits on the socket. Drop the registration before closing the socket.
class WatchedSocket {
 public:
  struct Registration {
    virtual ~Registration() = default;
  };

  int fd() const { return fd_; }
  void Reset(int fd) {
    registration.reset();
    home = -1;
    fd_ = fd;
  }

  // Kept by the waiter that registered the socket.
  std::shared_ptr<Registration> registration;
  int home = -1;

 private:
  int fd_ = -1;
};

// How the running code waits for a socket. Request handlers run as coroutines
// on the server's event loops: there a wait suspends the coroutine and frees
// the thread for other requests. Everywhere else (start-up, command-line
// tools, tests) a wait blocks the calling thread in poll().
class SocketWaiter {
 public:
  virtual ~SocketWaiter() = default;
  // True when fd is ready; false when the deadline passed first.
  virtual bool Wait(int fd, Readiness readiness, Deadline deadline) = 0;
  // The same for a socket waited on again and again. An event loop reports
  // new input only: read until the socket has nothing left before waiting.
  virtual bool Wait(WatchedSocket& socket, Readiness readiness, Deadline deadline) {
    return Wait(socket.fd(), readiness, deadline);
  }
  // The event loop this waiter runs on; -1 off the loops.
  virtual int Home() const { return -1; }

  // What the running request keeps for itself while it runs (StrandLocal).
  std::array<void*, kStrandSlots> strand_local{};
};

// The waiter of the calling code: the running coroutine's, else the blocking one.
SocketWaiter& CurrentWaiter();
// True while a coroutine of an event loop runs on this thread.
bool OnEventLoop();

// Pointers that belong to the running strand of work: the request's
// coroutine on an event loop (they travel with the coroutine across its
// suspensions), else the calling thread.
void*& StrandLocal(StrandSlot slot);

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
