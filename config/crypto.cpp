#include "config/crypto.h"

#include <crypt.h>
#include <openssl/crypto.h>

#include <chrono>
#include <memory>
#include <optional>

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

util::Deadline HashStartBy() { return std::chrono::steady_clock::now() + kHashQueueLimit; }

util::Error HashingBusy() {
  return util::Error("password hashing busy: not started within " +
                     std::to_string(kHashQueueLimit.count()) + "s");
}

util::Result<std::string> Hash(const std::string& password) {
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  // A null random source makes libxcrypt draw the salt from the kernel.
  if (crypt_gensalt_rn("$2b$", kPasswordHashCost, nullptr, 0, salt, sizeof salt) == nullptr) {
    return util::Error("bcrypt: cannot make a salt");
  }
  auto data = NewCryptData();
  const char* hash = crypt_rn(password.c_str(), salt, data.get(), sizeof *data);
  if (hash == nullptr || hash[0] == '*') return util::Error("bcrypt: hashing failed");
  return std::string(hash);
}

bool Matches(const std::string& hash, const std::string& password) {
  auto data = NewCryptData();
  const char* computed = crypt_rn(password.c_str(), hash.c_str(), data.get(), sizeof *data);
  if (computed == nullptr || computed[0] == '*') return false;
  const std::string_view result(computed);
  return result.size() == hash.size() &&
         CRYPTO_memcmp(result.data(), hash.data(), hash.size()) == 0;
}

}  // namespace

util::Result<std::string> HashPassword(std::string_view password) {
  if (HasNul(password)) return util::Error("password contains a NUL byte");
  // bcrypt reads only the first bytes; a longer password would be cut short unseen.
  if (password.size() > kMaxPasswordBytes) {
    return util::Error("bcrypt: password length exceeds 72 bytes");
  }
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
