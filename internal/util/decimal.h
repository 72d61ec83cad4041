#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace util {

// Fixed-point numbers held as integers of 10^-scale units: money is scale 2
// (cents), tax rates are scale 4. Decimal text is used at the database edge,
// JSON numbers on the wire.
inline constexpr int kMoneyScale = 2;
inline constexpr int kTaxRateScale = 4;

// "12.34", "-0.5", "7" → units; more fraction digits than the scale are rounded half away from
// zero.
std::optional<std::int64_t> ParseFixed(std::string_view text, int scale);
std::string FormatFixed(std::int64_t units, int scale);

double FixedToDouble(std::int64_t units, int scale);
std::int64_t DoubleToFixed(double value, int scale);
// DoubleToFixed of a value that may be absent.
std::optional<std::int64_t> DoubleToFixed(const std::optional<double>& value, int scale);

}  // namespace util
