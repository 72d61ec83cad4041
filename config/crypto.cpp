#include "config/crypto.h"

#include <crypt.h>
#include <openssl/crypto.h>

#include <memory>

namespace config {
namespace {

// crypt_data is about 32 KB: keep it off the request thread's stack.
std::unique_ptr<crypt_data> NewCryptData() { return std::make_unique<crypt_data>(); }

// crypt_rn reads NUL-terminated text; a password with an embedded NUL would be
// cut short, so it is refused instead.
bool HasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

util::Result<std::string> HashPassword(std::string_view password) {
  if (HasNul(password)) return util::Error("password contains a NUL byte");
  // bcrypt reads only the first bytes; a longer password would be cut short unseen.
  if (password.size() > kMaxPasswordBytes) {
    return util::Error("bcrypt: password length exceeds 72 bytes");
  }
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  // A null random source makes libxcrypt draw the salt from the kernel.
  if (crypt_gensalt_rn("$2b$", kPasswordHashCost, nullptr, 0, salt, sizeof salt) == nullptr) {
    return util::Error("bcrypt: cannot make a salt");
  }
  auto data = NewCryptData();
  const std::string text(password);
  const char* hash = crypt_rn(text.c_str(), salt, data.get(), sizeof *data);
  if (hash == nullptr || hash[0] == '*') return util::Error("bcrypt: hashing failed");
  return std::string(hash);
}

bool ComparePassword(std::string_view hash, std::string_view password) {
  if (hash.size() < 7 || hash.substr(0, 2) != "$2" || HasNul(password) || HasNul(hash)) {
    return false;
  }
  auto data = NewCryptData();
  const std::string text(password);
  const std::string setting(hash);
  const char* computed = crypt_rn(text.c_str(), setting.c_str(), data.get(), sizeof *data);
  if (computed == nullptr || computed[0] == '*') return false;
  const std::string_view result(computed);
  return result.size() == hash.size() &&
         CRYPTO_memcmp(result.data(), hash.data(), hash.size()) == 0;
}

}  // namespace config
