/*
 * Builds JWT-shaped tokens for tests, including ones a server ought to refuse. TokenClaims
 * supplies the usual claims, and ForgeToken encodes header and claims, joins them with a dot and
 * signs exactly that text. The digest comes from the header itself, so the header decides whether
 * there is a signature at all.
 */
#include "tests/support/token_forge.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <chrono>

namespace testsupport {
namespace {

std::string Base64Url(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::size_t i = 0;
  // Adding to i rather than subtracting from size() keeps inputs under two bytes from wrapping the
  // unsigned length.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(v >> shift) & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  // One byte left gives two characters and two bytes give three, without "=" padding: "M" (77)
  // becomes 19 and 16, so "TQ".
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    if (rest == 2) out.push_back(kAlphabet[(v >> 6) & 63]);
  }
  return out;
}

const EVP_MD* Digest(const std::string& alg) {
  if (alg == "HS256") return EVP_sha256();
  if (alg == "HS384") return EVP_sha384();
  if (alg == "HS512") return EVP_sha512();
  return nullptr;
}

}  // namespace

std::string ForgeToken(const nlohmann::ordered_json& header, const nlohmann::ordered_json& claims,
                       std::string_view secret) {
  const std::string input = Base64Url(header.dump()) + "." + Base64Url(claims.dump());
  const EVP_MD* digest = Digest(header.value("alg", ""));
  // The trailing dot stays, so an unsigned token still has three parts.
  if (digest == nullptr) return input + ".";
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
  unsigned int length = 0;
  HMAC(digest, secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(input.data()), input.size(), mac.data(), &length);
  // Only the first length bytes are the MAC, 32 of them for HS256; the rest of the buffer is
  // unused.
  return input + "." +
         Base64Url(std::string_view(reinterpret_cast<const char*>(mac.data()), length));
}

nlohmann::ordered_json TokenClaims(const std::string& user_id, long long nbf_offset,
                                   long long exp_offset) {
  // One clock reading serves all three times, so exp minus nbf is exactly 3600 with the default
  // offsets.
  const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  return {{"user_id", user_id},
          {"email", "someone@example.com"},
          {"role", "admin"},
          {"organization_id", "00000000-0000-0000-0000-000000000000"},
          {"iss", "quorvan-pos"},
          {"sub", user_id},
          {"exp", now + exp_offset},
          {"nbf", now + nbf_offset},
          {"iat", now}};
}

}  // namespace testsupport
