/*
 * Picks how the running code waits for a descriptor: through the waiter installed on this thread,
 * or by blocking in poll() when none is. The same thread-local pointer decides whether
 * StrandLocal's slots live in that waiter or in the thread. WakeUp builds on this choice: Fire
 * makes its eventfd readable, which ends a Wait on another thread or coroutine.
 */
#include "internal/util/socket_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace util {
namespace {

class BlockingWaiter final : public SocketWaiter {
 public:
  bool Wait(int fd, Readiness readiness, Deadline deadline) override {
    pollfd socket{fd, static_cast<short>(readiness == Readiness::kReadable ? POLLIN : POLLOUT), 0};
    while (true) {
      // Rounded up, since 0.4 ms cut to 0 would make poll spin until the deadline.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // A passed deadline gives 0, so the socket is still checked once; a distant one is waited
      // for in slices of at most 60 seconds.
      const int timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000));
      const int ready = poll(&socket, 1, timeout);
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return true;  // the socket's own call reports the error
      if (ready == 0 && std::chrono::steady_clock::now() >= deadline) return false;
    }
  }
};

BlockingWaiter blocking_waiter;
thread_local SocketWaiter* current_waiter = nullptr;
thread_local std::array<void*, kStrandSlots> thread_strand_local{};

}  // namespace

SocketWaiter& CurrentWaiter() {
  return current_waiter != nullptr ? *current_waiter : blocking_waiter;
}

bool OnEventLoop() { return current_waiter != nullptr; }

void*& StrandLocal(StrandSlot slot) {
  const auto index = static_cast<std::size_t>(slot);
  return current_waiter != nullptr ? current_waiter->strand_local[index]
                                   : thread_strand_local[index];
}

SocketWaiter* ExchangeCurrentWaiter(SocketWaiter* waiter) {
  SocketWaiter* previous = current_waiter;
  current_waiter = waiter;
  return previous;
}

WakeUp::WakeUp() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (fd_ < 0) throw std::runtime_error("eventfd failed");
}

WakeUp::~WakeUp() { close(fd_); }

bool WakeUp::Wait(Deadline deadline) {
  while (true) {
    std::uint64_t count = 0;
    // Reading resets the eventfd's count to zero, and trying it first catches a Fire that came
    // before Wait.
    if (read(fd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count)) return true;
    if (!CurrentWaiter().Wait(fd_, Readiness::kReadable, deadline)) {
      // One last read, for a Fire that landed as the deadline passed.
      return read(fd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
    }
  }
}

void WakeUp::Fire() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

}  // namespace util
