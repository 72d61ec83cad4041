#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "internal/util/clock.h"

namespace util {

// Counts events per key (an e-mail, a client address) in fixed windows and
// refuses a key that used up its limit until its window ends. A brake kept in
// the memory of one instance, not a ledger: a restart forgets every count.
// Safe to share between threads; the lock covers only the map, never the clock.
// Memory stays bounded: at most max_keys keys, each cut to kMaxKeyBytes; keys
// whose window ended are dropped first, then the oldest windows.
class RateLimiter {
 public:
  static constexpr std::size_t kMaxKeyBytes = 256;
  // Some 40 MB at most per limiter, and enough that a flood of made-up keys must be large
  // to push a real one out within its window.
  static constexpr std::size_t kDefaultMaxKeys = 100'000;

  // The answer of Take.
  struct Admission {
    bool admitted = true;
    // When refused: the whole seconds until the key's window frees a slot, at least 1.
    std::chrono::seconds retry_after{0};
  };

  // The answer of Left: the events key may still have in its window and, when
  // none is left, the whole seconds until one frees (at least 1).
  struct Room {
    int left = 0;
    std::chrono::seconds retry_after{0};
  };

  // A limit of 0 admits everything and keeps nothing.
  RateLimiter(std::shared_ptr<const Clock> clock, int limit, std::chrono::seconds window,
              std::size_t max_keys = kDefaultMaxKeys);

  // Counts one event for key, unless the key used up its limit in this window.
  Admission Take(std::string_view key);
  // What key has left, counting nothing (with a limit of 0, the largest int).
  Room Left(std::string_view key);
  // Forgets every event of key.
  void Reset(std::string_view key);

  int limit() const { return limit_; }
  // The part of a key that counts: longer keys share their first kMaxKeyBytes.
  static std::string_view Cut(std::string_view key);

 private:
  struct Entry {
    std::string key;
    Timestamp start;  // of the key's window
    int count = 0;
  };
  using Entries = std::list<Entry>;

  // A window ends after its length, or when the clock stepped back before its start.
  bool Ended(const Entry& entry, Timestamp now) const;
  // Drops the keys whose window ended: they sit at the front, as windows start
  // in the order of the clock.
  void DropEnded(Timestamp now);
  void Drop(Entries::iterator entry);
  // The seconds until entry's window frees a slot, at least 1.
  std::chrono::seconds RetryAfter(const Entry& entry, Timestamp now) const;

  std::shared_ptr<const Clock> clock_;
  int limit_;
  std::chrono::seconds window_;
  std::size_t max_keys_;

  std::mutex mutex_;
  Entries entries_;  // oldest window first
  // Views of the entries' own keys: each key is stored once.
  std::unordered_map<std::string_view, Entries::iterator> index_;
};

}  // namespace util
