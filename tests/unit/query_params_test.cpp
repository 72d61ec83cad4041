// Query parameters read as numbers.
#include "internal/handler/query_params.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Reads one query parameter as a double, giving an empty optional when it is absent, malformed,
// not finite or too large, as 1e999 is.
TEST(DecimalQuery, ReadsFiniteDecimalNumbersOnly) {
  struct Case {
    std::string query;
    std::optional<double> value;
  };
  const std::vector<Case> cases = {
      {"", std::nullopt},
      {"min_price=10", 10},
      {"min_price=-0.5", -0.5},
      {"min_price=%2B2.25", 2.25},
      {"min_price=1e3", 1000},
      {"min_price=", std::nullopt},
      {"min_price=abc", std::nullopt},
      {"min_price=5x", std::nullopt},
      {"min_price=%205", std::nullopt},
      {"min_price=%2B-5", std::nullopt},
      {"min_price=inf", std::nullopt},
      {"min_price=nan", std::nullopt},
      {"min_price=1e999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    http::Request request;
    // The value is percent-decoded before it is read: "%2B2.25" arrives as "+2.25" and passes,
    // while "%205" arrives as " 5" and is refused.
    ASSERT_TRUE(request.SetTarget("/api/v1/products?" + c.query));
    EXPECT_EQ(handler::DecimalQuery(request, "min_price"), c.value);
  }
}

}  // namespace
