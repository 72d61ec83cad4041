// Ledger quantities in thousandths, and the exact cost of a quantity, which
// may pass 64 bits of cents.
#include "internal/util/quantity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using util::Money;
using util::Quantity;
using util::StockCost;

// Checks exact decimal arithmetic on stock: whole units become thousandths, a unit cost times a
// quantity becomes a cost, and cost text is read back. Each test walks a table and names the row
// with SCOPED_TRACE, so a failure shows its input. Costs pass through Of, ToString and Parse, so
// the value and its printed form must agree. Input that does not fit or does not parse is expected
// as an empty optional.
TEST(Quantity, FromWholeUnitsOrSaysItOverflows) {
  // The last whole unit that fits is kMax / 1000 = 9223372036854775; one more would need
  // 9223372036854776000 thousandths, above kMax.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::int64_t units;
    std::optional<std::int64_t> thousandths;
  } cases[] = {
      {0, 0},
      {12, 12'000},
      {-12, -12'000},
      {util::kMaxStockUnits, 999'999'999'000},
      {kMax / 1000, kMax / 1000 * 1000},
      {kMax / 1000 + 1, std::nullopt},
      {-(kMax / 1000) - 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    const std::optional<Quantity> quantity = Quantity::FromUnits(c.units);
    // An ASSERT, because the next lines may dereference both optionals.
    ASSERT_EQ(quantity.has_value(), c.thousandths.has_value());
    if (quantity.has_value()) {
      EXPECT_EQ(quantity->thousandths(), *c.thousandths);
    }
  }
  EXPECT_EQ(Quantity::FromThousandths(-12'345).ToString(), "-12.345");
}

// Worked row: 125 cents x 5000 thousandths = 625000, divided by 1000 gives 625 cents, "6.25". The
// largest row is 9999999999 cents x 999999999 units = 9999999989000000001 cents, above the signed
// 64-bit maximum of 9223372036854775807.
TEST(StockCost, IsTheExactProductOfTheMagnitude) {
  const struct {
    const char* unit_cost;
    std::int64_t thousandths;
    const char* cost;
  } cases[] = {
      {"1.25", 5'000, "6.25"},
      {"1.25", -5'000, "6.25"},  // taken out or put in, a cost is never negative
      {"0.00", 999'999'999'000, "0.00"},
      {"0.10", 5, "0.00"},   // 0.0005
      {"0.10", 50, "0.01"},  // 0.005: half away from zero
      {"3.33", 333, "1.11"},
      // The largest stock at the largest catalogue cost, past 64 bits of cents.
      {"99999999.99", 999'999'999'000, "99999999890000000.01"},
      {"99999999.99", -999'999'999'000, "99999999890000000.01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unit_cost) + " x " + std::to_string(c.thousandths));
    const StockCost cost =
        StockCost::Of(*Money::Parse(c.unit_cost), Quantity::FromThousandths(c.thousandths));
    EXPECT_EQ(cost.ToString(), c.cost);
    // Compares an optional with a value, so text that fails to parse fails here too.
    EXPECT_EQ(StockCost::Parse(c.cost), cost);
  }
}

// A third decimal is refused rather than rounded, and a valid text with fewer than two decimals is
// printed with two.
TEST(StockCost, ReadsDatabaseText) {
  const struct {
    const char* text;
    std::optional<std::string> read;
  } cases[] = {
      {"0", "0.00"},
      {"12.3", "12.30"},
      {"12.34", "12.34"},
      {"-0.01", "-0.01"},
      {"99999999890000000.01", "99999999890000000.01"},
      {"999999999999999999999999999999999999.99", "999999999999999999999999999999999999.99"},
      {"1999999999999999999999999999999999999.99", std::nullopt},  // past 36 digits
      {"12.345", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {".5", std::nullopt},
      {"1e3", std::nullopt},
      {"12.3x", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<StockCost> cost = StockCost::Parse(c.text);
    ASSERT_EQ(cost.has_value(), c.read.has_value());
    if (cost.has_value()) {
      EXPECT_EQ(cost->ToString(), *c.read);
    }
  }
  // Doubles near 1e17 lie 16 apart, so the cent is lost on both sides and each is
  // 99999999890000000.
  EXPECT_EQ(StockCost::Parse("99999999890000000.01")->ToDouble(), 99999999890000000.01);
}

}  // namespace
