/*
 * Counts events per key in a list of windows, in the order they started, with a hash index of
 * views into the keys stored there. Take drops ended windows from the front, then starts a window
 * or counts in the running one. List and index change together under the mutex.
 */
#include "internal/util/rate_limiter.h"

#include <algorithm>
#include <limits>

namespace util {

// At least one key is allowed, so when Take finds the index full there is a front entry to drop.
RateLimiter::RateLimiter(std::shared_ptr<const Clock> clock, int limit, std::chrono::seconds window,
                         std::size_t max_keys)
    : clock_(std::move(clock)),
      limit_(limit),
      window_(window),
      max_keys_(std::max<std::size_t>(max_keys, 1)) {}

RateLimiter::Admission RateLimiter::Take(std::string_view key) {
  if (limit_ <= 0) return {};
  key = Cut(key);
  const Timestamp now = clock_->Now();
  std::lock_guard lock(mutex_);
  DropEnded(now);
  const auto found = index_.find(key);
  if (found == index_.end()) {
    // The oldest window goes even if it is still running, and its key starts again from zero.
    if (index_.size() >= max_keys_) Drop(entries_.begin());
    entries_.push_back(Entry{std::string(key), now, 1});
    // The view must point into the stored entry, not at the caller's text. List nodes never move,
    // so views and iterators survive other insertions and the splice below.
    index_.emplace(entries_.back().key, std::prev(entries_.end()));
    return {};
  }
  Entry& entry = *found->second;
  if (Ended(entry, now)) {
    // Only a clock that stepped back leaves an ended window past the front.
    entry.start = now;
    entry.count = 0;
    entries_.splice(entries_.end(), entries_, found->second);
  }
  // A refused event is not counted and does not extend the window.
  if (entry.count >= limit_) {
    return Admission{.admitted = false, .retry_after = RetryAfter(entry, now)};
  }
  ++entry.count;
  return {};
}

RateLimiter::Room RateLimiter::Left(std::string_view key) {
  if (limit_ <= 0) return Room{.left = std::numeric_limits<int>::max()};
  key = Cut(key);
  const Timestamp now = clock_->Now();
  std::lock_guard lock(mutex_);
  const auto found = index_.find(key);
  // An ended window counts as unused but stays in the list; removing it is left to Take.
  if (found == index_.end() || Ended(*found->second, now)) return Room{.left = limit_};
  const Entry& entry = *found->second;
  if (entry.count >= limit_) return Room{.left = 0, .retry_after = RetryAfter(entry, now)};
  return Room{.left = limit_ - entry.count};
}

void RateLimiter::Reset(std::string_view key) {
  if (limit_ <= 0) return;
  key = Cut(key);
  std::lock_guard lock(mutex_);
  if (const auto found = index_.find(key); found != index_.end()) Drop(found->second);
}

bool RateLimiter::Ended(const Entry& entry, Timestamp now) const {
  return now >= entry.start + window_ || now < entry.start;
}

void RateLimiter::DropEnded(Timestamp now) {
  while (!entries_.empty() && Ended(entries_.front(), now)) Drop(entries_.begin());
}

void RateLimiter::Drop(Entries::iterator entry) {
  index_.erase(entry->key);  // before the key the index views is freed
  entries_.erase(entry);
}

std::chrono::seconds RateLimiter::RetryAfter(const Entry& entry, Timestamp now) const {
  // Rounded up so that a caller who waits this long finds the window over: 1.2 seconds left gives
  // 2.
  const auto wait = std::chrono::ceil<std::chrono::seconds>(entry.start + window_ - now);
  return std::max(wait, std::chrono::seconds(1));
}

std::string_view RateLimiter::Cut(std::string_view key) { return key.substr(0, kMaxKeyBytes); }

}  // namespace util
