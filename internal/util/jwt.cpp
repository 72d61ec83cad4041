/*
 * Builds and checks tokens of three unpadded base64url segments, where the MAC covers the first
 * two exactly as spelled in the token. Signing dumps header and claims, encodes both and appends
 * the MAC. Checking splits the text, decodes header and claims, lets the header's alg pick the
 * digest, compares the MACs and then copies the time bounds out of the claims into a window. The
 * window is compared with the clock in a step of its own, so kept claims can be tested again
 * without another HMAC.
 */
#include "internal/util/jwt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <chrono>
#include <limits>
#include <optional>

namespace util::jwt {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Bits enter buffer at the low end and leave six at a time, oldest first; bits counts those still
// unwritten. Written bits are not cleared: they drift upward and the 0x3F mask hides them.
std::string Base64UrlEncode(std::string_view bytes) {
  std::string out;
  // Four characters for three bytes, rounded up, with no padding: 1 byte gives 6 / 3 = 2
  // characters, 2 bytes give 10 / 3 = 3.
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const unsigned char byte : bytes) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(buffer >> bits) & 0x3F]);
    }
  }
  // The 2 or 4 bits left over are filled with zeros on the right: the byte 0x01 writes "A" for its
  // first six bits, then 01 becomes 010000 and writes "Q".
  if (bits > 0) out.push_back(kAlphabet[(buffer << (6 - bits)) & 0x3F]);
  return out;
}

// Unpadded base64url only, as tokens carry it.
std::optional<std::string> Base64UrlDecode(std::string_view text) {
  // A last group of 2 or 3 characters carries 1 or 2 bytes, but a single one has 6 bits, too few
  // for a byte, so no encoding has this length.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : text) {
    // The index in the alphabet is the six-bit value. "=" is not in it, so padded text fails here.
    const std::size_t value = kAlphabet.find(c);
    if (value == std::string_view::npos) return std::nullopt;
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  // Leftover bits must be zero, so every token has one spelling.
  if (bits > 0 && (buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

// Names match exactly, case included. Null stands for every other name and also for the empty text
// that VerifySignature uses when alg is missing or not a string.
const EVP_MD* HmacDigest(std::string_view alg) {
  if (alg == "HS256") return EVP_sha256();
  if (alg == "HS384") return EVP_sha384();
  if (alg == "HS512") return EVP_sha512();
  return nullptr;
}

std::optional<std::string> Hmac(const EVP_MD* digest, std::string_view secret,
                                std::string_view data) {
  // Sized for the largest digest; length reports how many bytes were filled, 32 for SHA-256, and
  // only those are returned.
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
  unsigned int length = 0;
  if (HMAC(digest, secret.data(), static_cast<int>(secret.size()),
           reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac.data(),
           &length) == nullptr) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(mac.data()), length);
}

std::optional<Json> DecodeObject(std::string_view part) {
  const std::optional<std::string> text = Base64UrlDecode(part);
  if (!text.has_value()) return std::nullopt;
  // With exceptions off, a syntax error gives a discarded value, which is not an object, so the
  // next test rejects broken JSON and other JSON types alike.
  Json value = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;
  return value;
}

// A NumericDate claim in whole or fractional seconds.
std::optional<double> NumericDate(const Json& claims, const char* key) {
  const auto it = claims.find(key);
  if (it == claims.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

double Seconds(Timestamp t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

}  // namespace

// The ordered JSON type keeps insertion order, so the header is always spelled with alg first and
// the claims in the order the caller added them.
Result<std::string> SignHS256(const Json& claims, std::string_view secret) {
  if (secret.empty()) return Error("empty signing key");
  const Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  const std::string signing_input =
      Base64UrlEncode(header.dump()) + "." + Base64UrlEncode(claims.dump());
  const std::optional<std::string> mac = Hmac(EVP_sha256(), secret, signing_input);
  if (!mac.has_value()) return Error("HMAC failed");
  return signing_input + "." + Base64UrlEncode(*mac);
}

Result<SignedClaims> VerifySignature(std::string_view token, std::string_view secret) {
  const std::size_t first = token.find('.');
  // Without a first dot, second becomes npos as well, so one test below covers too few segments
  // and the extra find covers too many.
  const std::size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return Error("token is malformed: token contains an invalid number of segments");
  }
  const std::optional<Json> header = DecodeObject(token.substr(0, first));
  if (!header.has_value()) return Error("token is malformed: could not decode header");
  std::optional<Json> claims = DecodeObject(token.substr(first + 1, second - first - 1));
  if (!claims.has_value()) return Error("token is malformed: could not decode claims");

  const auto alg = header->find("alg");
  const std::string alg_text =
      alg != header->end() && alg->is_string() ? alg->get<std::string>() : std::string();
  const EVP_MD* digest = HmacDigest(alg_text);
  if (digest == nullptr) return Error("unexpected signing method: " + alg_text);
  if (secret.empty()) return Error("signature is invalid: empty key");

  const std::optional<std::string> signature = Base64UrlDecode(token.substr(second + 1));
  const std::optional<std::string> expected = Hmac(digest, secret, token.substr(0, second));
  // Sizes are compared first because CRYPTO_memcmp reads expected->size() bytes from both sides.
  // Its running time does not depend on where the bytes differ.
  if (!signature.has_value() || !expected.has_value() || signature->size() != expected->size() ||
      CRYPTO_memcmp(signature->data(), expected->data(), expected->size()) != 0) {
    return Error("signature is invalid");
  }

  const std::optional<double> exp = NumericDate(*claims, "exp");
  if (!exp.has_value()) return Error("token has invalid claims: exp is required");
  // The claims are moved here, so exp is read before this line and nbf afterwards from
  // signed_claims, not from the emptied optional.
  SignedClaims signed_claims{.claims = std::move(*claims), .window = {.expires_at = *exp}};
  if (signed_claims.claims.contains("nbf")) {
    // An "nbf" that is no number never lets the token count.
    signed_claims.window.not_before =
        NumericDate(signed_claims.claims, "nbf").value_or(std::numeric_limits<double>::infinity());
  }
  return signed_claims;
}

// The window includes its start and excludes its end: with nbf 100 and exp 200, second 100 passes
// and second 200 is expired. An infinite not_before fails at every time.
Status CheckValidAt(const ValidityWindow& window, Timestamp now) {
  const double now_seconds = Seconds(now);
  if (now_seconds >= window.expires_at) return Error("token has invalid claims: token is expired");
  if (window.not_before.has_value() && now_seconds < *window.not_before) {
    return Error("token has invalid claims: token is not valid yet");
  }
  return Ok();
}

Result<Json> Verify(std::string_view token, std::string_view secret, Timestamp now) {
  Result<SignedClaims> verified = VerifySignature(token, secret);
  if (!verified.ok()) return verified.error();
  if (Status valid = CheckValidAt(verified->window, now); !valid.ok()) return valid.error();
  return std::move(verified->claims);
}

}  // namespace util::jwt
