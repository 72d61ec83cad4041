/*
 * Parses amounts and rates, turns decimal bounds into whole-cent bounds and multiplies an amount
 * by a rate in integer arithmetic.
 */
#include "internal/util/money.h"

#include <limits>

namespace util {

std::optional<Money> Money::Parse(std::string_view text) {
  const std::optional<std::int64_t> cents = ParseFixed(text, kMoneyScale);
  if (!cents.has_value()) return std::nullopt;
  return Money(*cents);
}

Money Money::AtLeast(double value) {
  const Money nearest = FromDouble(value);
  if (nearest.ToDouble() < value && nearest.cents_ < std::numeric_limits<std::int64_t>::max()) {
    return Money(nearest.cents_ + 1);
  }
  return nearest;
}

Money Money::AtMost(double value) {
  const Money nearest = FromDouble(value);
  if (nearest.ToDouble() > value && nearest.cents_ > std::numeric_limits<std::int64_t>::min()) {
    return Money(nearest.cents_ - 1);
  }
  return nearest;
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
  // Half the divisor is added to the magnitude, so both signs round alike: 3333 × 825 = 2749725,
  // plus 5000, divided by 10000, gives 275 cents.
  const __int128 magnitude = product < 0 ? -product : product;
  const __int128 rounded = (magnitude + kDivisor / 2) / kDivisor;
  return Money::FromCents(static_cast<std::int64_t>(product < 0 ? -rounded : rounded));
}

}  // namespace util
