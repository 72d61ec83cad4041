#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace util {

// Instants are kept to the microsecond, as PostgreSQL stores them.
using Timestamp = std::chrono::sys_time<std::chrono::microseconds>;

Timestamp Now();

// RFC 3339 in UTC with the fraction trimmed of trailing zeros,
// e.g. "2026-12-20T02:55:17.1234Z" or "2026-12-20T02:55:17Z".
std::string FormatRfc3339(Timestamp t);

// Local time in RFC 3339 with a numeric offset, second precision: log lines.
std::string FormatLocalRfc3339(std::chrono::system_clock::time_point t);

// Local "YYYY/MM/DD hh:mm:ss": the prefix of start and stop messages.
std::string FormatLocalDateTime(std::chrono::system_clock::time_point t);

// Parses RFC 3339 text ("T" or " " between date and time, optional fraction,
// "Z" or a numeric offset such as "+00", "+05:30"); text without an offset is UTC.
// This also reads PostgreSQL's timestamp and timestamptz output.
std::optional<Timestamp> ParseTimestamp(std::string_view text);

}  // namespace util
