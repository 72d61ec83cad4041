#include "config/crypto.h"

#include <crypt.h>
#include <openssl/crypto.h>

#include <chrono>
#include <memory>

#include "internal/util/worker_pool.h"

namespace config {
namespace {

// crypt_data is about 32 KB: keep it off the request thread's stack.
std::unique_ptr<crypt_data> NewCryptData() { return std::make_unique<crypt_data>(); }

// crypt_rn reads NUL-terminated text; a password with an embedded NUL would be
// cut short, so it is refused instead.
bool HasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// A hash takes tens of milliseconds of CPU: it runs on the worker pool, never
// on an event loop. Under a flood of sign-ins the queue grows; a hash that
// cannot start within this time is refused as a server failure.
constexpr std::chrono::seconds kHashQueueLimit{10};

util::Error HashingBusy() {
  return util::Error("password hashing busy: not started within " +
                     std::to_string(kHashQueueLimit.count()) + "s");
}

util::Result<std::string> Hash(const std::string& password) {
  const std::string text(password);
  std::optional<util::Result<std::string>> hash =
      util::CpuPool().Run([&] { return Hash(text); }, HashStartBy());
  if (!hash.has_value()) return HashingBusy();
  return std::move(*hash);
}

util::Result<bool> ComparePassword(std::string_view hash, std::string_view password) {
  if (hash.size() < 7 || hash.substr(0, 2) != "$2" || HasNul(password) || HasNul(hash)) {
    return false;
  }
  const std::string text(password);
  const std::string setting(hash);
  std::optional<bool> matched =
      util::CpuPool().Run([&] { return Matches(setting, text); }, HashStartBy());
  if (!matched.has_value()) return HashingBusy();
  return *matched;
}

}  // namespace config
