// Identifiers, time texts and fixed-point numbers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "internal/util/decimal.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace {

// ---- Uuid ----------------------------------------------------------------

TEST(Uuid, ParsesCanonicalTextInEitherCase) {
  // Parse takes hex digits in either case and ToString writes lowercase, so the upper-case and
  // mixed rows come back as the same canonical text as the first.
  const struct {
    const char* text;
    const char* canonical;
  } cases[] = {
      {"3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b", "3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b"},
      {"3F2B8C1E-9A4D-4E6F-8B7A-1C2D3E4F5A6B", "3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b"},
      {"3f2B8c1E-9a4D-4e6F-8b7A-1c2D3e4F5a6B", "3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b"},
      {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
      {"ffffffff-ffff-ffff-ffff-ffffffffffff", "ffffffff-ffff-ffff-ffff-ffffffffffff"},
  };
  for (const auto& c : cases) {
    const std::optional<util::Uuid> parsed = util::Uuid::Parse(c.text);
    // ASSERT ends the test on an empty optional; with EXPECT the next line would go on to
    // dereference it.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed->ToString(), c.canonical) << c.text;
  }
  EXPECT_TRUE(util::Uuid::Parse("00000000-0000-0000-0000-000000000000")->IsNil());
  // A single set digit in the last place makes the id non-nil, so IsNil cannot judge by the
  // leading digits alone.
  EXPECT_FALSE(util::Uuid::Parse("00000000-0000-0000-0000-000000000001")->IsNil());
}

TEST(Uuid, RejectsAnythingElse) {
  for (const char* text : {
           "",
           "3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6",    // 35 characters
           "3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6bb",  // 37
           "3f2b8c1e9a4d4e6f8b7a1c2d3e4f5a6b",       // no dashes
           "3f2b8c1e9-a4d-4e6f-8b7a-1c2d3e4f5a6b",   // dash one place late
           "3f2b8c1-e9a4d-4e6f-8b7a-1c2d3e4f5a6b",   // dash one place early
           "3f2b8c1e-9a4d-4e6f-8b7a_1c2d3e4f5a6b",   // wrong separator
           "3f2b8c1e-9a4d-4e6f-8b7a--c2d3e4f5a6b",   // dash in a hex place
           "3g2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b",   // not hex
           "3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6 ",
           "{3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b}",
           "urn:uuid:3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b",
       }) {
    // Both entry points get the same bad text: Parse answers with an empty optional, ParseOrNil
    // with the nil id. A caller of ParseOrNil therefore can't tell a malformed text from one that
    // spells the nil id, and needs Parse where that matters.
    EXPECT_FALSE(util::Uuid::Parse(text).has_value()) << '"' << text << '"';
    EXPECT_TRUE(util::Uuid::ParseOrNil(text).IsNil()) << '"' << text << '"';
  }
}

TEST(Uuid, ParseOrNilKeepsAValidValue) {
  const util::Uuid id = util::Uuid::ParseOrNil("3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b");
  EXPECT_FALSE(id.IsNil());
  EXPECT_EQ(id.ToString(), "3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b");
  // A default-constructed Uuid is nil too, so it reads the same as the fallback of ParseOrNil.
  EXPECT_TRUE(util::Uuid{}.IsNil());
  EXPECT_EQ(util::Uuid{}.ToString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, NewV4HasVersionAndVariantBitsAndRoundTrips) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const util::Uuid id = util::Uuid::NewV4();
    const std::string text = id.ToString();
    // The length is asserted first because the checks below index the text at 14 and 19.
    ASSERT_EQ(text.size(), 36u);
    // Groups of 8 and 4 digits, each with its dash, and 4 more with a dash come before the later
    // groups: 8 + 1 + 4 + 1 puts index 14 at the start of the third group, where the version digit
    // stands.
    EXPECT_EQ(text[14], '4') << text;
    // Index 19 starts the fourth group (14 + 4 + 1). Its top two bits are the fixed variant bits
    // 10, which leaves 1000 to 1011, that is 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef-"), std::string::npos) << text;
    const std::optional<util::Uuid> back = util::Uuid::Parse(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(*back, id);
    seen.insert(text);
  }
  // The set drops duplicates, so one repeated id among the 200 would leave 199 here.
  EXPECT_EQ(seen.size(), 200u);
}

// ---- time ------------------------------------------------------------------

util::Timestamp At(int y, unsigned mo, unsigned d, int h, int mi, int s, long micros = 0) {
  using namespace std::chrono;
  // sys_days gives midnight UTC of the date and the rest is added as durations, so the result does
  // not depend on the machine's time zone. micros is a count, not the digits of a fraction: 500000
  // is half a second and 1 is .000001.
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} +
         microseconds{micros};
}

TEST(FormatRfc3339, TrimsTrailingFractionZeros) {
  // Only zeros at the end of the fraction go: 123400 microseconds become .1234, while 1 keeps its
  // leading zeros as .000001, and a zero fraction loses its dot as well. The 1969 row lies 750000
  // microseconds before the epoch; it must be floored to second -1 plus .25, since truncating
  // toward zero would land on 1970.
  const struct {
    util::Timestamp t;
    const char* text;
  } cases[] = {
      {At(2026, 12, 20, 2, 55, 17), "2026-12-20T02:55:17Z"},
      {At(2026, 12, 20, 2, 55, 17, 500000), "2026-12-20T02:55:17.5Z"},
      {At(2026, 12, 20, 2, 55, 17, 123400), "2026-12-20T02:55:17.1234Z"},
      {At(2026, 12, 20, 2, 55, 17, 123456), "2026-12-20T02:55:17.123456Z"},
      {At(2026, 12, 20, 2, 55, 17, 1), "2026-12-20T02:55:17.000001Z"},
      {At(1970, 1, 1, 0, 0, 0), "1970-01-01T00:00:00Z"},
      {At(1969, 12, 31, 23, 59, 59, 250000), "1969-12-31T23:59:59.25Z"},
      {At(2024, 2, 29, 23, 59, 59, 999999), "2024-02-29T23:59:59.999999Z"},
      {At(1, 1, 1, 0, 0, 0, 10), "0001-01-01T00:00:00.00001Z"},
      {At(9999, 12, 31, 23, 59, 59, 999999), "9999-12-31T23:59:59.999999Z"},
      {At(10000, 1, 1, 0, 0, 0), "10000-01-01T00:00:00Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(util::FormatRfc3339(c.t), c.text);
}

TEST(ParseTimestamp, ReadsRfc3339AndPostgresText) {
  // The offset is subtracted to reach UTC: 08:25:17+05:30 gives 02:55:17, and 23:55:17-03:00 on
  // the 19th gives 02:55:17 on the 20th. Minutes may be left out of the offset, as in +05.
  const struct {
    const char* text;
    util::Timestamp t;
  } cases[] = {
      {"2026-12-20 02:55:17.123456+00", At(2026, 12, 20, 2, 55, 17, 123456)},
      {"2026-12-20 02:55:17+00", At(2026, 12, 20, 2, 55, 17)},
      {"2026-12-20 02:55:17.5", At(2026, 12, 20, 2, 55, 17, 500000)},  // no offset: UTC
      {"2026-12-20T02:55:17Z", At(2026, 12, 20, 2, 55, 17)},
      {"2026-12-20t02:55:17z", At(2026, 12, 20, 2, 55, 17)},
      {"2026-12-20T02:55:17.12Z", At(2026, 12, 20, 2, 55, 17, 120000)},
      {"2026-12-20T08:25:17+05:30", At(2026, 12, 20, 2, 55, 17)},
      {"2026-12-20T08:25:17.000001+05:30", At(2026, 12, 20, 2, 55, 17, 1)},
      {"2026-12-19T23:55:17-03:00", At(2026, 12, 20, 2, 55, 17)},
      {"2026-12-20T07:55:17+05", At(2026, 12, 20, 2, 55, 17)},
      {"2024-02-29T00:00:00Z", At(2024, 2, 29, 0, 0, 0)},
      // The first and last instants of years 0001 to 9999 in UTC.
      {"0001-01-01T00:00:00Z", At(1, 1, 1, 0, 0, 0)},
      {"0001-01-01T00:00:00-14:00", At(1, 1, 1, 14, 0, 0)},
      {"9999-12-31T23:59:59.999999Z", At(9999, 12, 31, 23, 59, 59, 999999)},
      {"9999-12-31T23:59:59+01:00", At(9999, 12, 31, 22, 59, 59)},
  };
  for (const auto& c : cases) {
    const std::optional<util::Timestamp> parsed = util::ParseTimestamp(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.t) << c.text << " read as " << util::FormatRfc3339(*parsed);
  }
}

TEST(ParseTimestamp, RejectsGarbage) {
  // The year limits hold for the instant after the offset is applied, not for the digits as
  // written. 0001-01-01T00:00:00+14:00 is 10:00 on the last day of year 0000, and
  // 9999-12-31T23:59:59-00:01 is already 00:00:59 in year 10000, so both are refused.
  for (const char* text : {
           "",
           "garbage",
           "2026-12-20",
           "2026-12-20T",
           "2026-12-20T02:55",
           "2026/12/20T02:55:17Z",
           "2026-12-20X02:55:17Z",
           "26-12-20T02:55:17Z",
           "2026-13-01T00:00:00Z",
           "2026-02-30T00:00:00Z",
           "2025-02-29T00:00:00Z",
           "2026-12-20T24:00:00Z",
           "2026-12-20T02:60:00Z",
           "2026-12-20T02:55:17.Z",
           "2026-12-20T02:55:17+5",
           "2026-12-20T02:55:17+05:3",
           "2026-12-20T02:55:17 +05:30",
           "2026-12-20T02:55:17Zjunk",
           "2026-12-20T02:55:17Z ",
           "2026-12-20T02:55:17+05:",
           "2026-12-20T02:55:17+99:99",
           "2026-12-20T02:55:17+05:60",
           "2026-12-20T02:55:60Z",
           // Outside years 0001 to 9999 in UTC, also by the offset alone.
           "0000-01-01T00:00:00Z",
           "0000-12-31T23:59:59.999999Z",
           "0001-01-01T00:00:00+14:00",
           "0001-01-01 00:00:00.5+00:01",
           "9999-12-31T23:59:59-00:01",
       }) {
    EXPECT_FALSE(util::ParseTimestamp(text).has_value()) << '"' << text << '"';
  }
}

TEST(ParseTimestamp, RoundTripsFormattedText) {
  for (const util::Timestamp t : {At(2026, 12, 20, 2, 55, 17), At(2026, 1, 2, 3, 4, 5, 600007),
                                  At(1999, 12, 31, 23, 59, 59, 999999)}) {
    const std::string text = util::FormatRfc3339(t);
    // The optional is compared with t directly: an empty one is unequal to any value, so a failed
    // parse fails the check without being dereferenced.
    EXPECT_EQ(util::ParseTimestamp(text), t) << text;
  }
}

// Local-time texts of the log lines, under fixed zones.
class LocalTimeTest : public testing::Test {
 protected:
  void SetUp() override {
    // TZ belongs to the whole process, so its value is saved before a test changes it.
    const char* tz = std::getenv("TZ");
    had_tz_ = tz != nullptr;
    // The text is copied because the pointer from getenv may no longer be valid once setenv has
    // run.
    if (had_tz_) saved_tz_ = tz;
  }
  // Runs after a failed assertion too, so tests that follow in the same process get the earlier
  // zone back.
  void TearDown() override {
    if (had_tz_) {
      setenv("TZ", saved_tz_.c_str(), 1);
    } else {
      // Setting TZ to an empty text would not be the same as having none, hence the separate
      // branch.
      unsetenv("TZ");
    }
    tzset();
  }
  static void Zone(const char* tz) {
    setenv("TZ", tz, 1);
    // The C library may keep the zone it read earlier; tzset makes it read TZ again.
    tzset();
  }

  bool had_tz_ = false;
  std::string saved_tz_;
};

TEST_F(LocalTimeTest, OffsetAndDateTimeTexts) {
  // The extra 0.9 seconds must be cut, not rounded: the expected texts end in :17, not :18.
  const auto instant = std::chrono::system_clock::time_point(At(2026, 12, 20, 2, 55, 17, 900000));
  // The sign in a POSIX TZ text is reversed: IST-05:30 lies east of UTC and prints as +05:30.
  // BRT+03 takes three hours off 02:55:17, which moves the date back to the 19th as well. Such
  // rule texts carry their own offsets, so no installed zone database is needed.
  const struct {
    const char* tz;
    const char* rfc3339;
    const char* date_time;
  } cases[] = {
      {"UTC0", "2026-12-20T02:55:17Z", "2026/12/20 02:55:17"},
      {"IST-05:30", "2026-12-20T08:25:17+05:30", "2026/12/20 08:25:17"},
      {"BRT+03", "2026-12-19T23:55:17-03:00", "2026/12/19 23:55:17"},
      {"NPT-05:45", "2026-12-20T08:40:17+05:45", "2026/12/20 08:40:17"},
  };
  for (const auto& c : cases) {
    Zone(c.tz);
    EXPECT_EQ(util::FormatLocalRfc3339(instant), c.rfc3339) << c.tz;
    EXPECT_EQ(util::FormatLocalDateTime(instant), c.date_time) << c.tz;
  }
}

TEST_F(LocalTimeTest, FormatterAskingTheZoneOncePerMinuteWritesTheSameTexts) {
  struct Line {
    util::Timestamp t;
    const char* text;
  };
  // Instants in log order: within one second, one minute, and across the
  // daylight-saving changes of each zone.
  const struct {
    // In March the CET clock jumps at 01:00 UTC from 01:59:59 to 03:00:00; in October the hour
    // from 02:00 repeats and only the offset tells the two apart. The NST change comes at 02:00
    // local, 05:30 UTC, so an offset kept for a whole UTC hour would be wrong for its second half.
    const char* tz;
    std::vector<Line> lines;
  } cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3",
       {
           {At(2026, 3, 29, 0, 59, 59, 900000), "2026-03-29T01:59:59+01:00"},
           {At(2026, 3, 29, 1, 0, 0), "2026-03-29T03:00:00+02:00"},
           {At(2026, 3, 29, 1, 0, 0, 400000), "2026-03-29T03:00:00+02:00"},
           {At(2026, 3, 29, 1, 0, 59), "2026-03-29T03:00:59+02:00"},
           {At(2026, 10, 25, 0, 59, 59), "2026-10-25T02:59:59+02:00"},
           {At(2026, 10, 25, 1, 0, 0), "2026-10-25T02:00:00+01:00"},
       }},
      {"NST+03:30NDT,M3.2.0,M11.1.0",
       {
           {At(2026, 3, 8, 5, 29, 59), "2026-03-08T01:59:59-03:30"},
           {At(2026, 3, 8, 5, 30, 0), "2026-03-08T03:00:00-02:30"},
           {At(2026, 12, 31, 23, 59, 59), "2026-12-31T20:29:59-03:30"},
       }},
      {"UTC0",
       {
           {At(2026, 12, 31, 23, 59, 59, 999999), "2026-12-31T23:59:59Z"},
           {At(2027, 1, 1, 0, 0, 0), "2027-01-01T00:00:00Z"},
       }},
  };
  for (const auto& c : cases) {
    Zone(c.tz);
    // One formatter serves all lines of a zone, so whatever it keeps between calls is put to the
    // test across each change. It is made anew after Zone, so nothing carries over from the zone
    // before.
    util::LocalRfc3339Formatter formatter;
    for (const Line& line : c.lines) {
      const auto instant = std::chrono::system_clock::time_point(line.t);
      // The plain function is held to the same text, so a wrong table row shows up apart from a
      // wrong formatter.
      EXPECT_EQ(util::FormatLocalRfc3339(instant), line.text) << c.tz;
      EXPECT_EQ(formatter.Format(instant), line.text) << c.tz;
    }
  }
}

// ---- fixed-point decimals -----------------------------------------------------

TEST(ParseFixed, Table) {
  // units is the decimal times ten to the power of scale: 12.5 at scale 4 is 125000. The first
  // dropped digit decides the rounding, so 1.2349 at scale 2 stays 123, and 0.995 carries over to
  // 100. 922337203685477.5808 at scale 4 would be 9223372036854775808, one more than int64 can
  // hold.
  const struct {
    const char* text;
    int scale;
    std::optional<std::int64_t> units;
  } cases[] = {
      {"12.34", 2, 1234},
      {"-0.5", 2, -50},
      {"+0.5", 2, 50},
      {"7", 2, 700},
      {"0", 2, 0},
      {"-0", 2, 0},
      {"0.1000", 4, 1000},
      {"0.1", 4, 1000},
      {"12.5", 4, 125000},
      {".5", 2, 50},
      {"5.", 2, 500},
      {"0012.30", 2, 1230},
      {"99999999.99", 2, 9999999999},
      // More digits than the scale: rounded half away from zero.
      {"1.234", 2, 123},
      {"1.235", 2, 124},
      {"1.2349", 2, 123},
      {"-1.235", 2, -124},
      {"0.995", 2, 100},
      {"0.00005", 4, 1},
      {"0.00004999", 4, 0},
      {"7.5", 0, 8},
      {"abc", 2, std::nullopt},
      {"", 2, std::nullopt},
      {"1.2.3", 2, std::nullopt},
      {"-", 2, std::nullopt},
      {".", 2, std::nullopt},
      {"1,5", 2, std::nullopt},
      {" 1.5", 2, std::nullopt},
      {"1.5 ", 2, std::nullopt},
      {"1e3", 2, std::nullopt},
      {"--1", 2, std::nullopt},
      {"1.2a", 2, std::nullopt},
      // Beyond 64 bits once scaled: refused, never wrapped around.
      {"9999999999999999", 4, std::nullopt},
      {"922337203685477.5808", 4, std::nullopt},
  };
  for (const auto& c : cases) {
    // Whole optionals are compared, so a refused text and a parsed zero count as different
    // results.
    EXPECT_EQ(util::ParseFixed(c.text, c.scale), c.units)
        << '"' << c.text << "\" at scale " << c.scale;
  }
}

TEST(FormatFixed, Table) {
  // The sign can't be left to the whole part: -5 at scale 2 has the whole part 0, yet must read
  // -0.05. The smallest int64 has no positive counterpart, so it can't simply be negated before
  // its digits are written.
  const struct {
    std::int64_t units;
    int scale;
    const char* text;
  } cases[] = {
      {1234, 2, "12.34"},
      {-50, 2, "-0.50"},
      {-5, 2, "-0.05"},
      {700, 2, "7.00"},
      {0, 2, "0.00"},
      {1000, 4, "0.1000"},
      {125000, 4, "12.5000"},
      {42, 0, "42"},
      {-42, 0, "-42"},
      {std::numeric_limits<std::int64_t>::max(), 2, "92233720368547758.07"},
      {std::numeric_limits<std::int64_t>::min(), 2, "-92233720368547758.08"},
  };
  for (const auto& c : cases) EXPECT_EQ(util::FormatFixed(c.units, c.scale), c.text) << c.units;
}

TEST(FormatFixed, ParseReadsBackWhatFormatWrote) {
  for (const int scale : {2, 4}) {
    for (const std::int64_t units :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{199},
          std::int64_t{-123456789}, std::int64_t{100000000000}}) {
      // The same scale must be used both ways: -123456789 at scale 4 is written as -12345.6789,
      // and reading that at scale 2 would round it to -1234568.
      EXPECT_EQ(util::ParseFixed(util::FormatFixed(units, scale), scale), units)
          << units << " at scale " << scale;
    }
  }
}

TEST(FixedDouble, ConversionsBothWays) {
  // These decimals mostly have no exact binary form. 19.99 * 100 comes out just under 1999 in
  // double arithmetic, so cutting off the fraction would give 1998.
  const struct {
    double value;
    int scale;
    std::int64_t units;
  } cases[] = {
      {24.5, 2, 2450},      {19.99, 2, 1999},
      {0.1, 2, 10},         {-3.75, 2, -375},
      {0.0, 2, 0},          {1.1, 2, 110},
      {0.07, 2, 7},         {0.115, 4, 1150},
      {12.3456, 4, 123456}, {99999999.99, 2, 9999999999},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(util::DoubleToFixed(c.value, c.scale), c.units) << c.value;
    // The way back is compared within a few units in the last place, as a division may be off by
    // that much.
    EXPECT_DOUBLE_EQ(util::FixedToDouble(c.units, c.scale), c.value) << c.units;
  }
  // The decimal the client wrote is rounded, not its binary neighbour.
  EXPECT_EQ(util::DoubleToFixed(1.005, 2), 101);
  // 0.285 * 100 gives 28.499999999999996 as a double, which would round to 28. Taken as the
  // decimal 0.285 it is exactly 28.5 units and rounds away from zero to 29.
  EXPECT_EQ(util::DoubleToFixed(0.285, 2), 29);
  EXPECT_EQ(util::DoubleToFixed(-1.005, 2), -101);
  // Sub-unit remainders are rounded to the nearest unit.
  EXPECT_EQ(util::DoubleToFixed(2.004, 2), 200);
  EXPECT_EQ(util::DoubleToFixed(2.006, 2), 201);
  EXPECT_EQ(util::DoubleToFixed(-2.006, 2), -201);
  // Exponent forms; beyond int64 the sign survives.
  EXPECT_EQ(util::DoubleToFixed(1e16, 2), 1000000000000000000);
  // 1e20 at scale 2 would need 1e22 units, far above the int64 limit of about 9.22e18, so the
  // result stops at the limit on the value's own side. ParseFixed refuses such input instead.
  EXPECT_EQ(util::DoubleToFixed(1e20, 2), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(util::DoubleToFixed(-1e300, 2), std::numeric_limits<std::int64_t>::min());
}

}  // namespace
