/*
 * Turns UUIDs into text and back, and makes new random ones. Parse checks the length first, then
 * walks the text once, taking a hyphen at four fixed places and a pair of hex digits elsewhere;
 * ToString puts the hyphens back at the matching byte boundaries. ParseFailure looks at the length
 * alone, so its answer means something only for text that Parse has already refused.
 */
#include "internal/util/uuid.h"

#include <algorithm>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

namespace util {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Uuid Uuid::NewV4() {
  // The generator is not thread-safe and is costly to seed: one per thread.
  thread_local boost::uuids::random_generator generator;
  const boost::uuids::uuid value = generator();
  Uuid id;
  std::copy(value.begin(), value.end(), id.bytes_.begin());
  return id;
}

std::optional<Uuid> Uuid::Parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  Uuid id;
  std::size_t byte = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int high = HexValue(text[i]);
    // Reading i + 1 stays inside the text: the hyphens leave groups of 8, 4, 4, 4 and 12 digits,
    // all even, so the last pair starts at 34.
    const int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The first digit is the high half: "7f" gives 7 * 16 + 15 = 127.
    id.bytes_[byte++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  return id;
}

std::string Uuid::ParseFailure(std::string_view text) {
  constexpr std::size_t kCanonicalLength = 36;
  if (text.size() != kCanonicalLength) return "invalid UUID length: " + std::to_string(text.size());
  return "invalid UUID format";
}

Uuid Uuid::ParseOrNil(std::string_view text) { return Parse(text).value_or(Uuid{}); }

bool Uuid::IsNil() const {
  return std::all_of(bytes_.begin(), bytes_.end(), [](std::uint8_t b) { return b == 0; });
}

std::string Uuid::ToString() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // These byte indexes match the hyphens at 8, 13, 18 and 23 in the text.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kDigits[bytes_[i] >> 4]);
    text.push_back(kDigits[bytes_[i] & 0x0f]);
  }
  return text;
}

}  // namespace util
