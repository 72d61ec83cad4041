/*
 * Converts between instants and their text, in UTC for data and in local time for messages. The
 * UTC side does its own calendar arithmetic and digit handling; the local side asks the C library
 * for the zone. LocalRfc3339Formatter keeps the last zone answer and the last text, so a run of
 * close instants rarely needs either worked out again. ParseDate goes through ParseTimestamp,
 * which holds the checks on digits, calendar and range.
 */
#include "internal/util/time_util.h"

#include <fmt/format.h>

#include <charconv>
#include <ctime>

namespace util {
namespace {

// Reads exactly count digits; pos and out change only on success.
bool ReadDigits(std::string_view text, std::size_t& pos, std::size_t count, int& out) {
  if (pos + count > text.size()) return false;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  pos += count;
  return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

std::tm LocalTm(std::time_t seconds) {
  std::tm tm{};
  localtime_r(&seconds, &tm);
  return tm;
}

std::tm LocalTm(std::chrono::system_clock::time_point t) {
  return LocalTm(std::chrono::system_clock::to_time_t(t));
}

// The broken-down time of a wall-clock reading counted in seconds since 1970-01-01 00:00.
std::tm WallClockTm(std::time_t wall_seconds, long utc_offset_seconds) {
  using namespace std::chrono;
  // The local reading is treated as if it were UTC, so the calendar types split it into fields
  // without asking for a zone.
  const sys_seconds wall{seconds{wall_seconds}};
  const auto day = floor<days>(wall);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> tod{wall - day};
  std::tm tm{};
  tm.tm_year = static_cast<int>(ymd.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
  tm.tm_hour = static_cast<int>(tod.hours().count());
  tm.tm_min = static_cast<int>(tod.minutes().count());
  tm.tm_sec = static_cast<int>(tod.seconds().count());
  tm.tm_gmtoff = utc_offset_seconds;
  return tm;
}

// The inverse of WallClockTm's date and time fields.
std::time_t WallClockSeconds(const std::tm& tm) {
  using namespace std::chrono;
  // Undoes the tm conventions: years count from 1900 and months from 0, so 124 and 0 mean January
  // 2024.
  const sys_days day{year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday};
  return (day + hours{tm.tm_hour} + minutes{tm.tm_min} + seconds{tm.tm_sec})
      .time_since_epoch()
      .count();
}

std::string LocalRfc3339Text(const std::tm& tm) {
  const long offset_minutes = tm.tm_gmtoff / 60;
  std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", tm.tm_year + 1900,
                                 tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  if (offset_minutes == 0) return text + "Z";
  // The sign is split off first, because dividing a negative offset would leave a minus on both
  // parts: -12600 seconds is -210 minutes, magnitude 210, written "-03:30".
  const long magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  return text + fmt::format("{}{:02}:{:02}", offset_minutes < 0 ? '-' : '+', magnitude / 60,
                            magnitude % 60);
}

}  // namespace

Timestamp Now() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

std::string FormatRfc3339(Timestamp t) {
  using namespace std::chrono;
  // Rounding down, not toward zero, keeps the time of day non-negative before 1970: one second
  // before the epoch is 23:59:59 on 1969-12-31.
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<microseconds> tod{t - day};
  const int year = static_cast<int>(ymd.year());
  // Every answer carries several of these: digits are written in place
  // rather than formatted, "YYYY-MM-DDTHH:MM:SS[.ffffff]Z" with the
  // fraction's trailing zeros left out.
  char text[28];
  // Fills width places from the right, with leading zeros: put(5, 3, 2) writes "03". Digits beyond
  // the width are lost, so a year that does not fit is kept out of here.
  const auto put = [&text](int at, long value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) {
      text[at + i] = static_cast<char>('0' + value % 10);
    }
  };
  const bool four_digit_year = year >= 0 && year <= 9999;
  if (four_digit_year) put(0, year, 4);
  text[4] = '-';
  put(5, static_cast<unsigned>(ymd.month()), 2);
  text[7] = '-';
  put(8, static_cast<unsigned>(ymd.day()), 2);
  text[10] = 'T';
  put(11, tod.hours().count(), 2);
  text[13] = ':';
  put(14, tod.minutes().count(), 2);
  text[16] = ':';
  put(17, tod.seconds().count(), 2);
  int length = 19;
  long micros = static_cast<long>(tod.subseconds().count());
  if (micros != 0) {
    int digits = 6;
    // Dropping a zero also narrows the field, which keeps the leading ones: 50000 becomes 5 in two
    // places, ".05". Zero itself must not get here, as the loop would never end.
    while (micros % 10 == 0) {
      micros /= 10;
      --digits;
    }
    text[length] = '.';
    put(length + 1, micros, digits);
    length += 1 + digits;
  }
  text[length++] = 'Z';
  // Everything from the first dash on is already in place, so only the year is formatted
  // separately.
  if (!four_digit_year) return fmt::format("{:04}", year) + std::string(text + 4, length - 4);
  return std::string(text, length);
}

std::string FormatLocalRfc3339(std::chrono::system_clock::time_point t) {
  return LocalRfc3339Text(LocalTm(t));
}

// The returned reference is to the formatter's own text, which a later call may overwrite.
const std::string& LocalRfc3339Formatter::Format(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  // An empty optional equals no value, so the first call always goes on to build the text.
  if (seconds == text_second_) return text_;
  const auto minute = std::chrono::floor<std::chrono::minutes>(std::chrono::seconds{seconds});
  if (minute != zone_minute_) {
    const std::tm tm = LocalTm(seconds);
    // Reading the local fields back as UTC and subtracting the true seconds gives the shift: 7200
    // where clocks show 02:00 at 00:00 UTC.
    wall_clock_ahead_ = WallClockSeconds(tm) - seconds;
    utc_offset_ = tm.tm_gmtoff;
    zone_minute_ = minute;
  }
  text_ = LocalRfc3339Text(WallClockTm(seconds + wall_clock_ahead_, utc_offset_));
  text_second_ = seconds;
  return text_;
}

std::string FormatLocalDateTime(std::chrono::system_clock::time_point t) {
  const std::tm tm = LocalTm(t);
  return fmt::format("{:04}/{:02}/{:02} {:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::optional<Timestamp> ParseDate(std::string_view text) {
  constexpr std::size_t kDateLength = 10;
  // With exactly ten characters the date fills the text, so the appended time starts right where
  // ParseTimestamp expects it.
  if (text.size() != kDateLength) return std::nullopt;
  return ParseTimestamp(std::string(text) + "T00:00:00Z");
}

// One cursor, pos, moves through the text from left to right; each part must match where the
// previous one ended, and the values are checked against the calendar only once the whole text has
// been read.
std::optional<Timestamp> ParseTimestamp(std::string_view text) {
  using namespace std::chrono;
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadDigits(text, pos, 4, year) || !Expect(text, pos, '-') ||
      !ReadDigits(text, pos, 2, month) || !Expect(text, pos, '-') ||
      !ReadDigits(text, pos, 2, day)) {
    return std::nullopt;
  }
  if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ')) {
    return std::nullopt;
  }
  ++pos;
  if (!ReadDigits(text, pos, 2, hour) || !Expect(text, pos, ':') ||
      !ReadDigits(text, pos, 2, minute) || !Expect(text, pos, ':') ||
      !ReadDigits(text, pos, 2, second)) {
    return std::nullopt;
  }
  long micros = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    int digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Digits after the sixth are consumed but not counted, so a finer fraction is cut, not
      // rounded.
      if (digits < 6) {
        micros = micros * 10 + (text[pos] - '0');
        ++digits;
      }
      ++pos;
    }
    if (digits == 0) return std::nullopt;
    // Scales a short fraction up to microseconds: ".12" is read as 12 and becomes 120000.
    for (; digits < 6; ++digits) micros *= 10;
  }
  long offset_seconds = 0;
  if (pos < text.size()) {
    const char sign = text[pos];
    if (sign == 'Z' || sign == 'z') {
      ++pos;
    } else if (sign == '+' || sign == '-') {
      ++pos;
      int off_h = 0, off_m = 0;
      if (!ReadDigits(text, pos, 2, off_h)) return std::nullopt;
      if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!ReadDigits(text, pos, 2, off_m)) return std::nullopt;
      } else if (pos < text.size() && !ReadDigits(text, pos, 2, off_m)) {
        return std::nullopt;
      }
      if (off_h > 23 || off_m > 59) return std::nullopt;
      // Seconds ahead of UTC, subtracted below: "+05:30" gives 19800, so 05:30 there is 00:00 UTC.
      offset_seconds = (off_h * 3600L + off_m * 60L) * (sign == '-' ? -1 : 1);
    } else {
      return std::nullopt;
    }
  }
  if (pos != text.size()) return std::nullopt;
  const year_month_day ymd{std::chrono::year{year},
                           std::chrono::month{static_cast<unsigned>(month)},
                           std::chrono::day{static_cast<unsigned>(day)}};
  // The calendar check refuses dates such as February 30 before they are turned into days. A
  // seconds value of 60 is refused too, so leap seconds do not parse.
  if (!ymd.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const auto midnight = sys_days{ymd};
  const Timestamp instant = time_point_cast<microseconds>(midnight) + hours{hour} +
                            minutes{minute} + seconds{second} + microseconds{micros} -
                            seconds{offset_seconds};
  // Years 0001 to 9999 in UTC, what the four-digit forms write: an offset
  // must not carry an instant past either end (PostgreSQL refuses year 0).
  constexpr Timestamp kFirst = sys_days{std::chrono::year{1} / 1 / 1};
  // The upper bound is exclusive, which lets the last microsecond of 9999 through. At the lower
  // end, "0001-01-01T00:00:00+01:00" falls in year 0 and is refused.
  constexpr Timestamp kPastLast = sys_days{std::chrono::year{10000} / 1 / 1};
  if (instant < kFirst || instant >= kPastLast) return std::nullopt;
  return instant;
}

}  // namespace util
