/*
 * Parses money and rates from decimal text, each at its own scale, and multiplies an amount by a
 * rate, rounding to whole cents.
 */
#include "internal/util/money.h"

namespace util {

std::optional<Money> Money::Parse(std::string_view text) {
  const std::optional<std::int64_t> cents = ParseFixed(text, kMoneyScale);
  if (!cents.has_value()) return std::nullopt;
  return Money(*cents);
}

std::optional<Rate> Rate::Parse(std::string_view text) {
  const std::optional<std::int64_t> units = ParseFixed(text, kTaxRateScale);
  if (!units.has_value()) return std::nullopt;
  return Rate(*units);
}

Money operator*(Money amount, Rate rate) {
  // cents × units is the product in 10^-6 units; 128 bits hold it exactly.
  constexpr __int128 kDivisor = 10000;  // 10^-6 units per cent
  const __int128 product = static_cast<__int128>(amount.cents()) * rate.units();
  const __int128 magnitude = product < 0 ? -product : product;
  // Rounds half away from zero by working on the magnitude: 1000 cents at 825 units give 825000,
  // plus 5000, divided by 10000, so 83; -1000 cents give -83.
  const __int128 rounded = (magnitude + kDivisor / 2) / kDivisor;
  return Money::FromCents(static_cast<std::int64_t>(product < 0 ? -rounded : rounded));
}

}  // namespace util
