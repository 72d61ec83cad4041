#pragma once

#include <chrono>
#include <memory>
#include <string_view>
#include <variant>

#include "internal/util/attempt_gate.h"
#include "internal/util/rate_limiter.h"
#include "internal/util/result.h"

namespace handler {

// The brakes on guessing passwords: failed sign-ins per e-mail and per client
// address (either limiter may be off; an unknown address is not limited).
// Only refused credentials count. So that parallel guesses cannot all pass a
// count that only their answers raise, the sign-ins in flight of an e-mail
// (and of an address) are bounded by the failures it has left; the ones
// beyond wait for a slot, up to slot_wait, instead of being refused.
class SignInBrake {
 public:
  // Well above a flood's turn: 256 connections signing in to one account
  // without pause waited 2.5 s on average, under 4 s at most, on 15 busy
  // cores. The same as a hash may wait to start.
  static constexpr std::chrono::milliseconds kSlotWait{10'000};

  SignInBrake(std::shared_ptr<util::RateLimiter> per_email,
              std::shared_ptr<util::RateLimiter> per_address,
              std::chrono::milliseconds slot_wait = kSlotWait)
      : per_email_(std::make_shared<util::AttemptGate>(std::move(per_email))),
        per_address_(std::make_shared<util::AttemptGate>(std::move(per_address))),
        slot_wait_(slot_wait) {}

  // The slots one sign-in holds; given back uncounted unless its outcome is told.
  class Attempt {
   public:
    // Refused credentials: a failure of the e-mail and of the address.
    void Failed();
    // Signed in: the e-mail's failures are forgotten, the address's slot given back.
    void Succeeded();

   private:
    friend class SignInBrake;
    util::AttemptGate::Pass by_email_;
    util::AttemptGate::Pass by_address_;
  };

  // The attempt; or the seconds until the e-mail (or the address) may try
  // again; or, when no slot freed in time, an error of the unavailable kind.
  std::variant<Attempt, std::chrono::seconds, util::Error> Begin(std::string_view email,
                                                                 std::string_view address) const;

 private:
  std::shared_ptr<util::AttemptGate> per_email_;
  std::shared_ptr<util::AttemptGate> per_address_;
  std::chrono::milliseconds slot_wait_;
};

}  // namespace handler
