#pragma once

#include <chrono>
#include <ctime>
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

// FormatLocalRfc3339 for a stream of instants such as log lines. The C
// library's local-time conversion takes a process-wide lock, so the zone is
// asked once per minute of the instants given and its answer applied by
// arithmetic within that minute. Offsets change on whole minutes, so the text
// is FormatLocalRfc3339's; a change of TZ itself shows from the next minute.
// Not for concurrent use.
class LocalRfc3339Formatter {
 public:
  const std::string& Format(std::chrono::system_clock::time_point t);

 private:
  std::optional<std::chrono::minutes> zone_minute_;  // the minute the zone was asked for
  // Seconds the local wall clock is ahead of UTC, and the offset written; they
  // differ only in zones that count leap seconds.
  std::time_t wall_clock_ahead_ = 0;
  long utc_offset_ = 0;
  std::optional<std::time_t> text_second_;  // the second text_ shows
  std::string text_;
};

// Local "YYYY/MM/DD hh:mm:ss": the prefix of start and stop messages.
std::string FormatLocalDateTime(std::chrono::system_clock::time_point t);

// A calendar date written YYYY-MM-DD as midnight UTC at the start of that
// day; nullopt for any other text and for year 0000.
std::optional<Timestamp> ParseDate(std::string_view text);

// Parses RFC 3339 text ("T" or " " between date and time, optional fraction,
// "Z" or a numeric offset such as "+00", "+05:30"); text without an offset is UTC.
// This also reads PostgreSQL's timestamp and timestamptz output. The instant
// must lie in the years 0001 to 9999 in UTC.
std::optional<Timestamp> ParseTimestamp(std::string_view text);

}  // namespace util
