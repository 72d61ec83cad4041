// Money and rates: cents add exactly, and rate × money rounds once, half away
// from zero, on the exact decimal product.
#include "internal/util/money.h"

#include <gtest/gtest.h>

namespace {

using util::Money;
using util::Rate;

TEST(Money, CentsAddExactly) {
  EXPECT_EQ(Money::FromDouble(0.1) + Money::FromDouble(0.2), Money::FromDouble(0.3));
  EXPECT_EQ((Money::FromDouble(0.1) + Money::FromDouble(0.2)).ToString(), "0.30");
  Money total;
  for (int i = 0; i < 1000; ++i) total += Money::FromCents(1);
  EXPECT_EQ(total.ToString(), "10.00");
}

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
    EXPECT_EQ((rate * amount).ToString(), c.product);
  }
}

TEST(Money, ScalesByWholeQuantities) {
  EXPECT_EQ((Money::FromCents(333) * 3).ToString(), "9.99");
  EXPECT_EQ((-Money::FromCents(250)).ToString(), "-2.50");
  EXPECT_EQ(Rate::FromDouble(0.0825).units(), 825);
  EXPECT_EQ(Rate::FromUnits(825).ToString(), "0.0825");
}

}  // namespace
