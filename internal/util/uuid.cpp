#include "internal/util/uuid.h"

#include <algorithm>
#include <array>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>
#include <cstdint>

namespace util {
namespace {

// Each character's hex value, -1 for anything else: an id is parsed for every
// id column of every row read.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<std::int8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<std::int8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<std::int8_t>(c - 'A' + 10);
  return values;
}();

int HexValue(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

// Where each byte's two digits start in the canonical text.
constexpr std::array<std::size_t, 16> kByteOffsets = {0,  2,  4,  6,  9,  11, 14, 16,
                                                      19, 21, 24, 26, 28, 30, 32, 34};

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
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
    return std::nullopt;
  }
  Uuid id;
  for (std::size_t byte = 0; byte < kByteOffsets.size(); ++byte) {
    const int high = HexValue(text[kByteOffsets[byte]]);
    const int low = HexValue(text[kByteOffsets[byte] + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    id.bytes_[byte] = static_cast<std::uint8_t>(high * 16 + low);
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
  std::string text(36, '-');
  for (std::size_t byte = 0; byte < bytes_.size(); ++byte) {
    text[kByteOffsets[byte]] = kDigits[bytes_[byte] >> 4];
    text[kByteOffsets[byte] + 1] = kDigits[bytes_[byte] & 0x0f];
  }
  return text;
}

}  // namespace util
