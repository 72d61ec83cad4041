// Money and rates: cents add exactly, and rate × money rounds once, half away
// from zero, on the exact decimal product.
#include "internal/util/money.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using util::Money;
using util::Rate;

// As doubles, 0.1 + 0.2 is not equal to 0.3. Here each amount becomes whole cents first, so the
// sum is 10 + 20 = 30.
TEST(Money, CentsAddExactly) {
  EXPECT_EQ(Money::FromDouble(0.1) + Money::FromDouble(0.2), Money::FromDouble(0.3));
  EXPECT_EQ((Money::FromDouble(0.1) + Money::FromDouble(0.2)).ToString(), "0.30");
  Money total;
  for (int i = 0; i < 1000; ++i) total += Money::FromCents(1);
  EXPECT_EQ(total.ToString(), "10.00");
}

// Rounding works on the decimal text of the double, half away from zero: 2.675 is 267.5 cents and
// gives 268, although the stored double lies slightly below it. Negative values mirror the
// positive ones.
TEST(Money, ReadsTheDecimalTheClientWrote) {
  const struct {
    double value;
    std::int64_t cents;
  } cases[] = {
      {1.005, 101},  // the double is 1.00499999...; the client wrote 1.005
      {-1.005, -101}, {2.675, 268}, {0.125, 13}, {-0.125, -13}, {19.99, 1999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Money::FromDouble(c.value).cents(), c.cents);
  }
  EXPECT_EQ(Money::Parse("12.34")->cents(), 1234);
  EXPECT_EQ(Money::Parse("1.005")->cents(), 101);
  EXPECT_FALSE(Money::Parse("abc").has_value());
}

// A rate has four decimals, so the exact product is cents × units / 10,000, rounded once. 33.33 ×
// 0.0825 is 3333 × 825 = 2,749,725, or 274.9725 cents, which gives 2.75. In the last row cents ×
// units is about 9.2e19, beyond 64 bits, though the result fits.
TEST(Money, RateTimesMoneyRoundsHalfAwayFromZero) {
  const struct {
    const char* amount;
    const char* rate;
    const char* product;
  } cases[] = {
      {"33.33", "0.0825", "2.75"},    // 2.749725
      {"-33.33", "0.0825", "-2.75"},  // a negative modifier rounds away from zero too
      {"10.00", "0.0825", "0.83"},    // 0.825: the half goes up
      {"-10.00", "0.0825", "-0.83"},  // and down for a negative amount
      {"0.01", "0.5000", "0.01"},     // 0.005
      {"0.01", "0.4999", "0.00"},
      {"100.00", "0.1000", "10.00"},
      {"1.005", "1.0000", "1.01"},
      {"0.00", "0.0825", "0.00"},
      {"-5.50", "0.1100", "-0.61"},                          // -0.605
      {"92233720368547.75", "0.9999", "92224496996510.90"},  // no overflow on the way
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.amount) + " x " + c.rate);
    const Money amount = *Money::Parse(c.amount);
    const Rate rate = *Rate::Parse(c.rate);
    EXPECT_EQ((amount * rate).ToString(), c.product);
    // Both operand orders must give the same cents.
    EXPECT_EQ((rate * amount).ToString(), c.product);
  }
}

// Bounds on whole-cent amounts that select what the client's decimal selects.
TEST(Money, BoundsTakeTheClientsDecimalInward) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // AtLeast rounds up to a whole cent and AtMost rounds down: 10.001 is 1000.1 cents, giving 1001
  // and 1000. For -10.001 up means -1000 and down -1001. Values beyond 64 bits stop at the nearest
  // limit instead of wrapping.
  const struct {
    double value;
    std::int64_t at_least;
    std::int64_t at_most;
  } cases[] = {
      {10, 1000, 1000},   {10.001, 1001, 1000},    {10.004, 1001, 1000}, {10.005, 1001, 1000},
      {9.999, 1000, 999}, {9.996, 1000, 999},      {0.1, 10, 10},        {0.3, 30, 30},
      {0, 0, 0},          {-10.001, -1000, -1001}, {1e20, kMax, kMax},   {-1e20, kMin, kMin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Money::AtLeast(c.value).cents(), c.at_least);
    EXPECT_EQ(Money::AtMost(c.value).cents(), c.at_most);
  }
}

TEST(Money, ScalesByWholeQuantitiesOrSaysItOverflows) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // The negative range is one larger than the positive, so kMax × -1 fits while kMin × -1 does
  // not. One unit more than 922,337,203 adds 9,999,999,999 cents, but only about 7.8 billion are
  // left below the limit.
  const struct {
    std::int64_t cents;
    std::int64_t quantity;
    std::optional<std::int64_t> product;  // nullopt: past 64 bits of cents
  } cases[] = {
      {333, 3, 999},
      {333, -3, -999},
      {0, kMax, 0},
      {kMax, 1, kMax},
      {kMax, -1, -kMax},
      {kMin, 1, kMin},
      {kMin, -1, std::nullopt},
      {kMax, 2, std::nullopt},
      {9'999'999'999, 922'337'203, 9'223'372'029'077'662'797},  // the last whole quantity that fits
      {9'999'999'999, 922'337'204, std::nullopt},
      {9'999'999'999, 999'999'999, std::nullopt},  // the largest cost × the largest stock
      {-9'999'999'999, 999'999'999, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cents) + " x " + std::to_string(c.quantity));
    const std::optional<Money> product = Money::FromCents(c.cents).Times(c.quantity);
    // Ends the test on a mismatch, so that *c.product is read below only when the row has a
    // product.
    ASSERT_EQ(product.has_value(), c.product.has_value());
    if (product.has_value()) {
      EXPECT_EQ(product->cents(), *c.product);
    }
  }
  EXPECT_EQ((-Money::FromCents(250)).ToString(), "-2.50");
  // A rate is held in units of a ten-thousandth: 0.0825 is 825.
  EXPECT_EQ(Rate::FromDouble(0.0825).units(), 825);
  EXPECT_EQ(Rate::FromUnits(825).ToString(), "0.0825");
}

}  // namespace
