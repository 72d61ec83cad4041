#include "internal/util/uuid.h"

#include <pthread.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <span>
#include <stdexcept>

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

// The kernel's random bytes, fetched for many ids at once: one getrandom
// per id was a system call on every request (its correlation id) and every
// row created. Each thread has its own; a forked child drops what its parent
// fetched, so the two never hand out the same ids.
class RandomBytes {
 public:
  RandomBytes() {
    static const bool registered = [] {
      pthread_atfork(nullptr, nullptr, [] { Local().left_ = 0; });
      return true;
    }();
    (void)registered;
  }

  static RandomBytes& Local() {
    thread_local RandomBytes bytes;
    return bytes;
  }

  void Fill(std::span<std::uint8_t> out) {
    if (left_ < out.size()) Refill();
    std::copy_n(buffer_.end() - static_cast<std::ptrdiff_t>(left_), out.size(), out.begin());
    left_ -= out.size();
  }

 private:
  void Refill() {
    std::size_t filled = 0;
    while (filled < buffer_.size()) {
      const ssize_t got = getrandom(buffer_.data() + filled, buffer_.size() - filled, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) throw std::runtime_error("getrandom failed");
      filled += static_cast<std::size_t>(got);
    }
    left_ = buffer_.size();
  }

  std::array<std::uint8_t, 512> buffer_{};
  std::size_t left_ = 0;
};

}  // namespace

Uuid Uuid::NewV4() {
  Uuid id;
  RandomBytes::Local().Fill(id.bytes_);
  id.bytes_[6] = static_cast<std::uint8_t>((id.bytes_[6] & 0x0f) | 0x40);  // version 4
  id.bytes_[8] = static_cast<std::uint8_t>((id.bytes_[8] & 0x3f) | 0x80);  // RFC 4122 variant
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
