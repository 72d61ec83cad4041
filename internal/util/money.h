#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/util/decimal.h"

namespace util {

// An amount of money in whole cents. Amounts add and subtract only with
// amounts and scale only by a whole quantity or a Rate, so cents and rates
// cannot be mixed up by mistake. Decimal text at the database edge, JSON
// numbers on the wire.
class Money {
 public:
  constexpr Money() = default;
  static constexpr Money FromCents(std::int64_t cents) { return Money(cents); }
  // The decimal text the client wrote (1.005, not 1.00499...), rounded to
  // cents half away from zero; beyond the range it saturates.
  static Money FromDouble(double value) { return Money(DoubleToFixed(value, kMoneyScale)); }
  // The least amount at or above the decimal the client wrote, and the
  // greatest at or below it (saturated at the range's ends): as bounds on
  // whole-cent amounts they select exactly what the decimal selects (at least
  // 10.001 leaves out 10.00).
  static Money AtLeast(double value);
  static Money AtMost(double value);
  // Database text such as "12.34"; nullopt when it is not a number.
  static std::optional<Money> Parse(std::string_view text);

  constexpr std::int64_t cents() const { return cents_; }
  double ToDouble() const { return FixedToDouble(cents_, kMoneyScale); }
  std::string ToString() const { return FormatFixed(cents_, kMoneyScale); }  // "12.34"

  constexpr Money operator+(Money other) const { return Money(cents_ + other.cents_); }
  constexpr Money operator-(Money other) const { return Money(cents_ - other.cents_); }
  constexpr Money operator-() const { return Money(-cents_); }
  constexpr Money& operator+=(Money other) {
    cents_ += other.cents_;
    return *this;
  }
  constexpr Money& operator-=(Money other) {
    cents_ -= other.cents_;
    return *this;
  }
  // The amount times a whole quantity; nullopt when the product is past what
  // 64 bits of cents hold, never a wrapped number.
  constexpr std::optional<Money> Times(std::int64_t quantity) const {
    std::int64_t cents = 0;
    if (__builtin_mul_overflow(cents_, quantity, &cents)) return std::nullopt;
    return Money(cents);
  }
  constexpr auto operator<=>(const Money&) const = default;

 private:
  constexpr explicit Money(std::int64_t cents) : cents_(cents) {}
  std::int64_t cents_ = 0;
};

// An amount column, numeric(10,2), holds amounts strictly between
// -100000000.00 and 100000000.00.
inline constexpr std::int64_t kAmountColumnLimitCents = 10'000'000'000;
constexpr bool FitsAmountColumn(Money amount) {
  return amount.cents() < kAmountColumnLimitCents && amount.cents() > -kAmountColumnLimitCents;
}

// A rate such as a tax rate, as a fraction with four decimals (0.0825 is
// 8.25 percent), held in 10^-4 units.
class Rate {
 public:
  constexpr Rate() = default;
  static constexpr Rate FromUnits(std::int64_t units) { return Rate(units); }
  static Rate FromDouble(double value) { return Rate(DoubleToFixed(value, kTaxRateScale)); }
  static std::optional<Rate> Parse(std::string_view text);

  constexpr std::int64_t units() const { return units_; }
  double ToDouble() const { return FixedToDouble(units_, kTaxRateScale); }
  std::string ToString() const { return FormatFixed(units_, kTaxRateScale); }  // "0.0825"

  constexpr auto operator<=>(const Rate&) const = default;

 private:
  constexpr explicit Rate(std::int64_t units) : units_(units) {}
  std::int64_t units_ = 0;
};

// The JSON numbers of optional request fields; absent stays absent.
inline std::optional<Money> MoneyFromDouble(const std::optional<double>& value) {
  if (!value.has_value()) return std::nullopt;
  return Money::FromDouble(*value);
}
inline std::optional<Rate> RateFromDouble(const std::optional<double>& value) {
  if (!value.has_value()) return std::nullopt;
  return Rate::FromDouble(*value);
}

// The one rounding rule of rate × money: the exact product, rounded to cents
// half away from zero (33.33 × 0.0825 = 2.749725 gives 2.75; -2.749725 gives -2.75).
Money operator*(Money amount, Rate rate);
inline Money operator*(Rate rate, Money amount) { return amount * rate; }

}  // namespace util
