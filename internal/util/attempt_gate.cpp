/*
 * Admits, queues or refuses attempts per key. Enter returns a Pass at once when there is room, or
 * else queues a Waiter on its own stack and sleeps without the lock. Ending a Pass books the
 * outcome with the limiter, frees its slot and lets Admit wake the waiters that now fit. The map
 * entries and the waiters' states are touched under mutex_ only.
 */
#include "internal/util/attempt_gate.h"

#include <utility>

namespace util {

// The source's gate is nulled, so the slot is given back once, by the new owner.
AttemptGate::Pass::Pass(Pass&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)), key_(std::move(other.key_)) {}

AttemptGate::Pass& AttemptGate::Pass::operator=(Pass&& other) noexcept {
  if (this != &other) {
    // The attempt held so far gives its slot back before its gate and key are overwritten.
    End(Outcome::kUncounted);
    gate_ = std::exchange(other.gate_, nullptr);
    key_ = std::move(other.key_);
  }
  return *this;
}

void AttemptGate::Pass::End(Outcome outcome) {
  if (gate_ == nullptr) return;
  // The pointer is cleared before the call, so a second End, or the destructor after an explicit
  // End, does nothing.
  std::exchange(gate_, nullptr)->End(key_, outcome);
}

std::variant<AttemptGate::Pass, AttemptGate::Limited, AttemptGate::TimedOut> AttemptGate::Enter(
    std::string_view key, Deadline deadline) {
  if (failures_->limit() <= 0) return Pass();
  // Cut first, so the map and the limiter work with the same form of the key.
  std::string name(RateLimiter::Cut(key));
  std::unique_lock lock(mutex_);
  const auto entry = keys_.try_emplace(name).first;
  Key& state = entry->second;
  const RateLimiter::Room room = failures_->Left(name);
  if (room.left == 0) {
    // The entry may have been created just above; without this, refused keys would pile up in the
    // map.
    DropIfIdle(entry);
    return Limited{room.retry_after};
  }
  // With 3 failures left and 2 attempts in flight a third enters, and a fourth waits. A newcomer
  // also queues behind existing waiters, which keeps the order of arrival.
  if (state.waiters.empty() && state.in_flight < room.left) {
    ++state.in_flight;
    return Pass(this, std::move(name));
  }
  // The key stays while this waiter is queued in it.
  Waiter waiter;
  state.waiters.push_back(&waiter);
  lock.unlock();
  waiter.wake.Wait(deadline);
  lock.lock();
  // The state decides, not the result of the wait: a waiter admitted just as its deadline passed
  // already holds a slot and must return it as a Pass.
  switch (waiter.state) {
    case Waiter::kAdmitted:
      return Pass(this, std::move(name));
    case Waiter::kLimited:
      return Limited{waiter.retry_after};
    case Waiter::kWaiting:
      break;
  }
  // Still queued, so its pointer has to go before this stack frame does.
  std::erase(state.waiters, &waiter);
  // Looked up anew, since inserts by other callers may have rehashed the map and invalidated the
  // old iterator.
  DropIfIdle(keys_.find(name));
  return TimedOut{};
}

void AttemptGate::End(const std::string& name, Outcome outcome) {
  std::lock_guard lock(mutex_);
  const auto entry = keys_.find(name);
  // Booked before the slot is freed and Admit reads the room. With 3 left and 3 in flight, a
  // failure gives 2 left and 2 in flight, so nobody enters; an uncounted end gives 3 and 2, so one
  // does.
  if (outcome == Outcome::kFailed) failures_->Take(name);
  if (outcome == Outcome::kSucceeded) failures_->Reset(name);
  --entry->second.in_flight;
  Admit(name, entry->second);
  DropIfIdle(entry);
}

void AttemptGate::Admit(const std::string& name, Key& key) {
  if (key.waiters.empty()) return;
  const RateLimiter::Room room = failures_->Left(name);
  while (!key.waiters.empty()) {
    Waiter& next = *key.waiters.front();
    if (room.left == 0) {
      next.state = Waiter::kLimited;
      next.retry_after = room.retry_after;
    } else if (key.in_flight < room.left) {
      next.state = Waiter::kAdmitted;
      ++key.in_flight;
    } else {
      return;
    }
    key.waiters.pop_front();
    // Under the lock: the waiter reads its state, and frees itself, only after taking it.
    next.wake.Fire();
  }
}

void AttemptGate::DropIfIdle(Keys::iterator key) {
  if (key->second.in_flight == 0 && key->second.waiters.empty()) keys_.erase(key);
}

}  // namespace util
