#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "internal/util/rate_limiter.h"
#include "internal/util/socket_wait.h"

namespace util {

// Bounds the attempts in flight per key (sign-ins of one e-mail) by what the
// key's limiter of failures has left: a key's failures plus its attempts in
// flight never pass the limit, so attempts sent at once cannot slip past the
// count. Only an attempt that ends failed is counted. One beyond the bound
// waits its turn (first come, first served) through the current waiter, so a
// coroutine leaves its loop to others meanwhile, until its deadline.
// Memory stays bounded: a key is kept only while attempts of it are in flight
// or waiting.
class AttemptGate {
 public:
  enum class Outcome {
    kFailed,     // counts against the key
    kSucceeded,  // forgets the key's failures
    kUncounted,  // the server failed, not the attempt
  };

  // One attempt let through. It ends uncounted unless ended otherwise first
  // (also when it is left by a throw). The gate outlives its passes.
  class Pass {
   public:
    Pass() = default;  // holds nothing: for a key that is not limited
    Pass(Pass&& other) noexcept;
    Pass& operator=(Pass&& other) noexcept;
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    ~Pass() { End(Outcome::kUncounted); }

    void End(Outcome outcome);

   private:
    friend class AttemptGate;
    Pass(AttemptGate* gate, std::string key) : gate_(gate), key_(std::move(key)) {}

    AttemptGate* gate_ = nullptr;
    std::string key_;
  };

  // The key used up its failures: the seconds until its window frees one.
  struct Limited {
    std::chrono::seconds retry_after;
  };
  // The deadline passed before a slot freed.
  struct TimedOut {};

  explicit AttemptGate(std::shared_ptr<RateLimiter> failures) : failures_(std::move(failures)) {}
  AttemptGate(const AttemptGate&) = delete;
  AttemptGate& operator=(const AttemptGate&) = delete;

  std::variant<Pass, Limited, TimedOut> Enter(std::string_view key, Deadline deadline);

 private:
  struct Waiter {
    enum State { kWaiting, kAdmitted, kLimited };
    State state = kWaiting;
    std::chrono::seconds retry_after{0};
    WakeUp wake;
  };
  struct Key {
    int in_flight = 0;
    std::deque<Waiter*> waiters;  // each on its waiting caller's stack
  };
  using Keys = std::unordered_map<std::string, Key>;

  void End(const std::string& key, Outcome outcome);
  // Lets the first waiters of key in while the bound leaves room, and refuses
  // them all once the key has no failure left. Under mutex_.
  void Admit(const std::string& name, Key& key);
  // Forgets key once nothing of it is in flight or waiting. Under mutex_.
  void DropIfIdle(Keys::iterator key);

  std::shared_ptr<RateLimiter> failures_;
  std::mutex mutex_;  // taken before the limiter's, never after
  Keys keys_;
};

}  // namespace util
