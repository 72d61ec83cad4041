/*
 * Converts between decimal text, doubles and integers counted in units of 10^-scale. A double is
 * first printed as text and sent through the same parser as text input, so both round alike; plain
 * arithmetic takes over when the parser refuses. The scale must lie between 0 and 18, since 10^19
 * does not fit the int64 factor.
 */
#include "internal/util/decimal.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace util {
namespace {

std::int64_t Pow10(int scale) {
  std::int64_t value = 1;
  for (int i = 0; i < scale; ++i) value *= 10;
  return value;
}

}  // namespace

std::optional<std::int64_t> ParseFixed(std::string_view text, int scale) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  std::size_t pos = 0;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    pos = 1;
  }
  std::int64_t whole = 0;
  int whole_digits = 0;
  for (; pos < text.size() && text[pos] != '.'; ++pos) {
    const char c = text[pos];
    // Accepts up to 16 whole digits, leading zeros included, which keeps whole well inside int64.
    if (c < '0' || c > '9' || whole_digits > 15) return std::nullopt;
    whole = whole * 10 + (c - '0');
    ++whole_digits;
  }
  std::int64_t fraction = 0;
  int fraction_digits = 0;
  bool round_up = false;
  if (pos < text.size()) {
    ++pos;  // the dot
    for (; pos < text.size(); ++pos) {
      const char c = text[pos];
      if (c < '0' || c > '9') return std::nullopt;
      if (fraction_digits < scale) {
        fraction = fraction * 10 + (c - '0');
        ++fraction_digits;
      } else if (fraction_digits == scale) {
        // Only the first digit past the scale decides the rounding; later ones are checked but
        // ignored, because the count now exceeds scale. At scale 2, "1.005" gives 100 + 0 + 1 =
        // 101.
        round_up = c >= '5';
        ++fraction_digits;
      }
    }
  }
  if (whole_digits == 0 && fraction_digits == 0) return std::nullopt;
  // Fills a short fraction up to the scale: the 5 of "-0.5" becomes 50 at scale 2.
  for (int i = std::min(fraction_digits, scale); i < scale; ++i) fraction *= 10;
  std::int64_t units = 0;
  // A rounded-up fraction may carry into the whole part: "0.999" at scale 2 gives 0 + 99 + 1 =
  // 100.
  if (__builtin_mul_overflow(whole, Pow10(scale), &units) ||
      __builtin_add_overflow(units, fraction + (round_up ? 1 : 0), &units)) {
    return std::nullopt;
  }
  return negative ? -units : units;
}

std::string FormatFixed(std::int64_t units, int scale) {
  const std::int64_t factor = Pow10(scale);
  const bool negative = units < 0;
  // Adding one before negating and again afterwards avoids the overflow of negating the smallest
  // int64.
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(-(units + 1)) + 1 : static_cast<std::uint64_t>(units);
  const std::uint64_t whole = magnitude / static_cast<std::uint64_t>(factor);
  const std::uint64_t fraction = magnitude % static_cast<std::uint64_t>(factor);
  if (scale == 0) return fmt::format("{}{}", negative ? "-" : "", whole);
  // The sign is printed separately because whole is 0 for -50 units, which must read "-0.50".
  return fmt::format("{}{}.{:0{}}", negative ? "-" : "", whole, fraction, scale);
}

double FixedToDouble(std::int64_t units, int scale) {
  return static_cast<double>(units) / static_cast<double>(Pow10(scale));
}

std::int64_t DoubleToFixed(double value, int scale) {
  // Rounds the decimal the client wrote (1.005 stays 1.005, not 1.00499...):
  // the shortest text that reads back as the same double.
  if (const auto units = ParseFixed(fmt::format("{}", value), scale)) return *units;
  // Exponent forms and values too large for the text path; beyond int64 saturate,
  // so an absurd client number stays on its side of zero.
  const double scaled = value * static_cast<double>(Pow10(scale));
  constexpr double kLimit = 9223372036854775807.0;  // 2^63
  // 2^63 is one more than the largest int64, so equality has to saturate too.
  if (scaled >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (scaled <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::llround(scaled));
}

std::optional<std::int64_t> DoubleToFixed(const std::optional<double>& value, int scale) {
  if (!value.has_value()) return std::nullopt;
  return DoubleToFixed(*value, scale);
}

}  // namespace util
