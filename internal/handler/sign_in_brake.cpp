/*
 * Admits a sign-in by taking a slot for each key under one deadline, and hands the slots to the
 * caller, who reports the outcome through Failed or Succeeded. A return while the second key is
 * handled destroys the local attempt, which gives back the first slot uncounted.
 */
#include "internal/handler/sign_in_brake.h"

#include <string>
#include <tuple>

namespace handler {

std::variant<SignInBrake::Attempt, std::chrono::seconds, util::Error> SignInBrake::Begin(
    std::string_view email, std::string_view address) const {
  // Both waits share this deadline: with 10,000 ms, 4 s spent on the e-mail leaves 6 s for the
  // address.
  const util::Deadline deadline = std::chrono::steady_clock::now() + slot_wait_;
  Attempt attempt;
  // The e-mail's slot first, then the address's: one order, so no two sign-ins
  // each hold the slot the other waits for.
  for (const auto& [gate, key, pass] :
       {std::tuple{per_email_.get(), email, &attempt.by_email_},
        std::tuple{per_address_.get(), address, &attempt.by_address_}}) {
    // An empty key takes no slot; its Pass stays default-constructed, and the outcome methods
    // still call End on it.
    if (key.empty()) continue;
    auto entered = gate->Enter(key, deadline);
    if (auto* limited = std::get_if<util::AttemptGate::Limited>(&entered)) {
      return limited->retry_after;
    }
    if (std::holds_alternative<util::AttemptGate::TimedOut>(entered)) {
      return util::Error(
          "sign-in checks busy: no slot within " + std::to_string(slot_wait_.count()) + "ms",
          util::ErrorKind::kUnavailable);
    }
    *pass = std::move(std::get<util::AttemptGate::Pass>(entered));
  }
  return attempt;
}

void SignInBrake::Attempt::Failed() {
  by_email_.End(util::AttemptGate::Outcome::kFailed);
  by_address_.End(util::AttemptGate::Outcome::kFailed);
}

void SignInBrake::Attempt::Succeeded() {
  by_email_.End(util::AttemptGate::Outcome::kSucceeded);
  // The address keeps its earlier failures, so signing in to one account does not wipe out those
  // gathered on others.
  by_address_.End(util::AttemptGate::Outcome::kUncounted);
}

}  // namespace handler
