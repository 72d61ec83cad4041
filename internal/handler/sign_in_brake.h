#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "internal/util/rate_limiter.h"

namespace handler {

// The brakes on guessing passwords: failed sign-ins per e-mail and per client
// address (either limiter may be off; an unknown address is not limited).
// An attempt takes a slot of both before the password is checked, so that
// parallel guesses cannot all pass a count that only the first answers would
// raise; a refused sign-in keeps its slots, any other outcome gives them back.
class SignInBrake {
 public:
  SignInBrake(std::shared_ptr<util::RateLimiter> per_email,
              std::shared_ptr<util::RateLimiter> per_address)
      : per_email_(std::move(per_email)), per_address_(std::move(per_address)) {}

  // The slots one sign-in holds.
  struct Attempt {
    std::string email;
    std::string address;
    util::RateLimiter::Admission by_email;
    util::RateLimiter::Admission by_address;
  };

  // The attempt, or the seconds until the e-mail (or the address) may try again.
  std::variant<Attempt, std::chrono::seconds> Begin(std::string_view email,
                                                    std::string_view address) const;
  // Signed in: the e-mail's failures are forgotten, the address's slot given back.
  void Succeeded(const Attempt& attempt) const;
  // The server failed, not the credentials: the attempt does not count.
  void NotCounted(const Attempt& attempt) const;

 private:
  std::shared_ptr<util::RateLimiter> per_email_;
  std::shared_ptr<util::RateLimiter> per_address_;
};

}  // namespace handler
