#include "internal/util/quantity.h"

#include <fmt/format.h>

namespace util {
namespace {

constexpr int kCentsPerUnit = 100;
// 38 digits fit 128 bits; a cost column holds far fewer.
constexpr int kMaxCostDigits = 36;

}  // namespace

// The quantity's sign is dropped but a negative unit cost stays negative. 1.05 × 2.500 is 105 ×
// 2500 = 262500; adding 500 and dividing by 1000 gives 263 cents.
StockCost StockCost::Of(Money unit_cost, Quantity quantity) {
  // Both at most 64 bits, so their product (in 10^-5 units) fits 128.
  constexpr __int128 kDivisor = 1000;  // 10^-5 units per cent
  const __int128 signed_product = static_cast<__int128>(unit_cost.cents()) * quantity.thousandths();
  // Units taken out cost as much as units put in.
  const __int128 product = quantity.thousandths() < 0 ? -signed_product : signed_product;
  const __int128 magnitude = product < 0 ? -product : product;
  const __int128 rounded = (magnitude + kDivisor / 2) / kDivisor;
  return StockCost(product < 0 ? -rounded : rounded);
}

// Digits on both sides of the point build one integer. At least one must stand before it, so "-"
// and ".5" fail while "12." passes as 12.00.
std::optional<StockCost> StockCost::Parse(std::string_view text) {
  std::size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) pos = 1;
  __int128 cents = 0;
  int digits = 0;
  for (; pos < text.size() && text[pos] != '.'; ++pos) {
    if (text[pos] < '0' || text[pos] > '9' || ++digits > kMaxCostDigits) return std::nullopt;
    cents = cents * 10 + (text[pos] - '0');
  }
  if (digits == 0) return std::nullopt;
  int decimals = 0;
  if (pos < text.size()) {
    for (++pos; pos < text.size(); ++pos) {
      if (text[pos] < '0' || text[pos] > '9' || ++decimals > 2) return std::nullopt;
      cents = cents * 10 + (text[pos] - '0');
    }
  }
  // Missing decimals are filled up to cents: "12.3" has reached 123 and becomes 1230.
  for (; decimals < 2; ++decimals) cents *= 10;
  return StockCost(negative ? -cents : cents);
}

double StockCost::ToDouble() const {
  return static_cast<double>(cents_) / static_cast<double>(kCentsPerUnit);
}

std::string StockCost::ToString() const {
  // The sign is printed separately because whole units can be zero: -5 cents splits into 0 and 05
  // and must read "-0.05".
  const bool negative = cents_ < 0;
  const unsigned __int128 magnitude =
      negative ? static_cast<unsigned __int128>(-cents_) : static_cast<unsigned __int128>(cents_);
  return fmt::format("{}{}.{:02}", negative ? "-" : "", magnitude / kCentsPerUnit,
                     static_cast<unsigned>(magnitude % kCentsPerUnit));
}

}  // namespace util
