/*
 * Takes an e-mail slot and, if the address is known, an address slot for a sign-in, then settles
 * both by its outcome.
 */
#include "internal/handler/sign_in_brake.h"

namespace handler {

std::variant<SignInBrake::Attempt, std::chrono::seconds> SignInBrake::Begin(
    std::string_view email, std::string_view address) const {
  Attempt attempt{std::string(email), std::string(address), per_email_->Take(email), {}};
  if (!attempt.by_email.admitted) return attempt.by_email.retry_after;
  if (!address.empty()) {
    attempt.by_address = per_address_->Take(address);
    if (!attempt.by_address.admitted) {
      // The e-mail slot is already taken at this point; without handing it back, an attempt
      // stopped by its address would still count against the e-mail.
      per_email_->GiveBack(email, attempt.by_email);
      return attempt.by_address.retry_after;
    }
  }
  return attempt;
}

void SignInBrake::Succeeded(const Attempt& attempt) const {
  per_email_->Reset(attempt.email);
  per_address_->GiveBack(attempt.address, attempt.by_address);
}

void SignInBrake::NotCounted(const Attempt& attempt) const {
  per_email_->GiveBack(attempt.email, attempt.by_email);
  per_address_->GiveBack(attempt.address, attempt.by_address);
}

}  // namespace handler
