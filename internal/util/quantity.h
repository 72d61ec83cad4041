#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/util/money.h"

namespace util {

// A quantity of stock in thousandths of a unit, as the ledger records it
// (numeric(12,3)). Stock rows count whole units; FromUnits is the one way
// from those to a ledger quantity.
class Quantity {
 public:
  static constexpr int kScale = 3;

  constexpr Quantity() = default;
  static constexpr Quantity FromThousandths(std::int64_t thousandths) {
    return Quantity(thousandths);
  }
  // nullopt past what 64 bits of thousandths hold.
  static constexpr std::optional<Quantity> FromUnits(std::int64_t units) {
    std::int64_t thousandths = 0;
    if (__builtin_mul_overflow(units, kThousandthsPerUnit, &thousandths)) return std::nullopt;
    return Quantity(thousandths);
  }
  constexpr std::int64_t thousandths() const { return thousandths_; }
  double ToDouble() const { return FixedToDouble(thousandths_, kScale); }
  std::string ToString() const { return FormatFixed(thousandths_, kScale); }  // "12.345"

  constexpr auto operator<=>(const Quantity&) const = default;

 private:
  static constexpr std::int64_t kThousandthsPerUnit = 1000;
  constexpr explicit Quantity(std::int64_t thousandths) : thousandths_(thousandths) {}
  std::int64_t thousandths_ = 0;
};

// The most whole units a stock row holds: every quantity the ledger records
// for it (before, after, the change) then fits numeric(12,3).
inline constexpr std::int64_t kMaxStockUnits = 999'999'999;

// What a quantity costs at a unit cost, in cents. Wider than Money: the
// largest stock at the largest catalogue cost (999999999 × 99999999.99) is
// past what 64 bits of cents hold, and a stock row must stay deletable
// whatever its product costs.
class StockCost {
 public:
  constexpr StockCost() = default;
  // |quantity| × unit_cost, exact, rounded to cents half away from zero.
  static StockCost Of(Money unit_cost, Quantity quantity);
  // Database text such as "12.34" (at most two decimals); nullopt for any
  // other text.
  static std::optional<StockCost> Parse(std::string_view text);

  double ToDouble() const;
  std::string ToString() const;  // "12.34"

  constexpr auto operator<=>(const StockCost&) const = default;

 private:
  constexpr explicit StockCost(__int128 cents) : cents_(cents) {}
  __int128 cents_ = 0;
};

}  // namespace util
