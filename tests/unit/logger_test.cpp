// The process log: level names, the JSON and text line formats, the level
// filter, the request loggers, and the writer thread behind them.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <latch>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "internal/appcontext/context.h"
#include "internal/logger/app_logger.h"
#include "internal/logger/context_logger.h"
#include "internal/logger/line_writer.h"
#include "internal/util/time_util.h"

namespace {

using nlohmann::json;
using testing::HasSubstr;

// Letter case is ignored, and two spellings share one level: both "warn" and "warning" give kWarn.
TEST(ParseLevel, AcceptedNamesInAnyLetterCase) {
  const struct {
    const char* name;
    logger::Level level;
  } cases[] = {
      {"panic", logger::Level::kPanic},  {"fatal", logger::Level::kFatal},
      {"error", logger::Level::kError},  {"warn", logger::Level::kWarn},
      {"warning", logger::Level::kWarn}, {"WARNING", logger::Level::kWarn},
      {"Info", logger::Level::kInfo},    {"DEBUG", logger::Level::kDebug},
      {"trace", logger::Level::kTrace},  {"TrAcE", logger::Level::kTrace},
  };
  for (const auto& c : cases) {
    const util::Result<logger::Level> parsed = logger::ParseLevel(c.name);
    // Must be an ASSERT: the next line dereferences the result, which holds a level only when
    // parsing succeeded.
    ASSERT_TRUE(parsed.ok()) << c.name;
    EXPECT_EQ(*parsed, c.level) << c.name;
  }
}

TEST(ParseLevel, UnknownNamesFailNamingTheValue) {
  // Names are matched whole and untrimmed: "inf" is not taken as a short form of "info", and a
  // leading or trailing space is enough to refuse a name.
  for (const char* name : {"verbose", "", "inf", " info", "warn "}) {
    const util::Result<logger::Level> parsed = logger::ParseLevel(name);
    ASSERT_FALSE(parsed.ok()) << name;
    // The quotes pin the value exactly as given: for " info" the message must hold the space
    // inside the quotes, so a message that trimmed the name would fail here.
    const std::string quoted = fmt::format("\"{}\"", name);
    EXPECT_THAT(parsed.error().message, HasSubstr(quoted)) << name;
  }
}

// Not a plain inverse of ParseLevel: kWarn can be read from two names but is written only as
// "warning", which LevelFilter below relies on when it compares levels.
TEST(LevelName, NamesWrittenInLines) {
  const struct {
    logger::Level level;
    const char* name;
  } cases[] = {
      {logger::Level::kPanic, "panic"}, {logger::Level::kFatal, "fatal"},
      {logger::Level::kError, "error"}, {logger::Level::kWarn, "warning"},
      {logger::Level::kInfo, "info"},   {logger::Level::kDebug, "debug"},
      {logger::Level::kTrace, "trace"},
  };
  for (const auto& c : cases) EXPECT_EQ(logger::LevelName(c.level), c.name);
}

TEST(LoggerSetupDeathTest, UnknownLevelEndsTheProcess) {
  // The statement runs in a child process, so neither the exit nor the changed logger reaches this
  // one. The last argument is matched against what the child wrote to standard error.
  EXPECT_EXIT(logger::Setup("verbose", "json"), testing::ExitedWithCode(1), "verbose");
}

// The process log goes to a string for the test and back to standard output afterwards.
class LoggerTest : public testing::Test {
 protected:
  // The sink that Capture installs refers to out_, which is destroyed together with the fixture.
  // The log has to be pointed at another sink before that, or later log calls could write to a
  // dead stream.
  void TearDown() override {
    logger::Setup("info", "text", std::make_shared<spdlog::sinks::stdout_sink_mt>());
  }
  // May be called several times in one test, once per format or level. Tests that do so read
  // through Lines() before the next call, so no line of the earlier round is still queued when
  // out_ is cleared.
  void Capture(std::string_view level, std::string_view format) {
    out_.str("");
    logger::Setup(level, format, std::make_shared<spdlog::sinks::ostream_sink_mt>(out_));
  }
  std::vector<std::string> Lines() const {
    // Lines are written by another thread, so out_ may be read only after the flush; without it
    // the last lines could still be in the queue.
    logger::Flush();
    std::vector<std::string> lines;
    // Splits at each newline, so a message whose newline went out unescaped would show up as two
    // entries. The size checks in the tests catch that.
    std::istringstream in(out_.str());
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }

  std::ostringstream out_;
};

// Whole seconds only, followed by Z or a numeric offset such as +07:00. A fraction of a second
// would not match.
const std::regex kRfc3339("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})");

TEST_F(LoggerTest, JsonLinesHoldLevelMessageTimeAndFields) {
  Capture("info", "json");
  logger::NonContext().WithField("outlet", "o-1").WithField("count", "3").Info("stock updated");
  logger::NonContext().Warn("low stock");
  logger::NonContext()
      .WithError(util::Error("connection refused"))
      .Error("OrderHandler::CreateOrder -> failed");

  const std::vector<std::string> lines = Lines();
  // Stops the test here if a line is missing, since parsed[0] to parsed[2] are indexed without a
  // further check.
  ASSERT_EQ(lines.size(), 3u) << out_.str();
  std::vector<json> parsed;
  for (const std::string& line : lines) {
    // With exceptions turned off, bad JSON gives a discarded value instead of a throw. The
    // is_object check then fails and prints the line.
    parsed.push_back(json::parse(line, nullptr, false));
    ASSERT_TRUE(parsed.back().is_object()) << line;
    // A missing "time" key reads as null here and fails this check; without it, get<std::string>()
    // below would throw.
    ASSERT_TRUE(parsed.back()["time"].is_string()) << line;
    EXPECT_TRUE(std::regex_match(parsed.back()["time"].get<std::string>(), kRfc3339)) << line;
  }
  EXPECT_EQ(parsed[0]["level"], "info");
  EXPECT_EQ(parsed[0]["msg"], "stock updated");
  EXPECT_EQ(parsed[0]["outlet"], "o-1");
  EXPECT_EQ(parsed[0]["count"], "3");
  // outlet, count, level, msg and time make five. The exact size shows that no further key is
  // written; the line without fields has just the last three.
  EXPECT_EQ(parsed[0].size(), 5u);
  EXPECT_EQ(parsed[1]["level"], "warning");
  EXPECT_EQ(parsed[1]["msg"], "low stock");
  EXPECT_EQ(parsed[1].size(), 3u);
  EXPECT_EQ(parsed[2]["level"], "error");
  // WithError stores the text under "error" in lower case, unlike ContextLogger::Errorf, which
  // uses "Error".
  EXPECT_EQ(parsed[2]["error"], "connection refused");
}

TEST_F(LoggerTest, JsonEscapesMessageText) {
  Capture("info", "json");
  // A newline and quotes are what would break a JSON line if copied raw. The text must stay on one
  // line and parse back to the same characters.
  logger::NonContext().Info("line one\nline \"two\"");
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 1u) << out_.str();
  EXPECT_EQ(json::parse(lines[0])["msg"], "line one\nline \"two\"");
}

// The exact bytes: keys in ascending order, the last of equal fields, the
// line's own keys over fields of those names, invalid UTF-8 replaced.
TEST_F(LoggerTest, LinesKeepTheirExactBytes) {
  // One entry, logged unchanged in both formats, so the two expected lines below differ only by
  // the format.
  const auto log = [] {
    logger::NonContext()
        .WithField("b", "2")
        .WithField("a", "x\"y")
        .WithField("b", "3")
        .WithField("level", "zzz")
        .WithField("bad", "\xff")
        .Info("two words");
  };
  // The time changes with each run, so it is replaced by T before comparing. The quotes around it
  // are not part of the pattern and therefore stay under test.
  const std::regex time_value("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})");
  // The formats treat the field named "level" differently: JSON has one "level" key, holding the
  // line's own "info", while text writes its own level=info and still lists level=zzz among the
  // fields. JSON sorts all keys together; text puts time, level and msg first and sorts only the
  // fields after them.
  const struct {
    const char* format;
    std::string expected;
  } cases[] = {
      {"json",
       "{\"a\":\"x\\\"y\",\"b\":\"3\",\"bad\":\"\xef\xbf\xbd\",\"level\":\"info\",\"msg\":"
       "\"two words\",\"time\":\"T\"}"},
      {"text",
       "time=\"T\" level=info msg=\"two words\" a=\"x\\\"y\" b=3 bad=\"\xef\xbf\xbd\" "
       "level=zzz"},
  };
  for (const auto& c : cases) {
    Capture("info", c.format);
    log();
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << c.format;
    EXPECT_EQ(std::regex_replace(lines[0], time_value, "T"), c.expected) << c.format;
  }
}

TEST_F(LoggerTest, OnlyExactJsonSelectsJsonLines) {
  // Matched against the whole line, so an extra field or quotes around 8080 would fail.
  const std::regex text_line(
      "time=\"\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})\" level=info "
      "msg=\"Server starting on port 8080\" port=8080");
  // Unlike level names, the format name is case-sensitive: "JSON" and "Json" select text, as does
  // a name that is not known.
  for (const char* format : {"JSON", "text", "", "Json"}) {
    Capture("info", format);
    logger::NonContext().WithField("port", "8080").Info("Server starting on port 8080");
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << format;
    EXPECT_TRUE(std::regex_match(lines[0], text_line)) << format << ": " << lines[0];
  }
}

TEST_F(LoggerTest, TextLinesQuoteOnlyWhereNeeded) {
  Capture("debug", "text");
  logger::NonContext()
      .WithField("path", "/api/v1/x")
      .WithField("note", "two words")
      .Debug("helloworld");
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  // The spaces at both ends are part of the check: the value must end right after helloworld, with
  // no quotes around it.
  EXPECT_THAT(lines[0], HasSubstr(" level=debug msg=helloworld "));
  // Slashes do not call for quotes, while the space in "two words" does.
  EXPECT_THAT(lines[0], HasSubstr(" path=/api/v1/x"));
  EXPECT_THAT(lines[0], HasSubstr(" note=\"two words\""));
}

TEST_F(LoggerTest, LevelFilter) {
  // Each row lists what passes at that threshold, most severe first, in the order of the calls
  // below. At "panic" nothing is written, since all four calls are less severe.
  const struct {
    const char* level;
    std::vector<std::string> written;
  } cases[] = {
      {"error", {"error"}},
      {"warn", {"error", "warning"}},
      {"info", {"error", "warning", "info"}},
      {"debug", {"error", "warning", "info", "debug"}},
      {"panic", {}},
  };
  for (const auto& c : cases) {
    Capture(c.level, "json");
    // One entry is logged four times, so logging must not use it up or change it.
    const logger::Entry entry = logger::NonContext();
    entry.Error("e");
    entry.Warn("w");
    entry.Info("i");
    entry.Debug("d");
    std::vector<std::string> written;
    for (const std::string& line : Lines()) written.push_back(json::parse(line)["level"]);
    EXPECT_EQ(written, c.written) << c.level;
    // Enabled must agree with what the filter really lets through. The expected answer comes from
    // the row itself: true for "info" and "debug", false for "error", "warn" and "panic".
    EXPECT_EQ(logger::Enabled(logger::Level::kInfo),
              std::find(c.written.begin(), c.written.end(), "info") != c.written.end())
        << c.level;
  }
}

TEST(LogFields, EveryStoredValueExceptTheRole) {
  using Key = appcontext::RequestContext::Key;
  appcontext::RequestContext context;
  context.Set(Key::kCorrelationID, "c");
  context.Set(Key::kOrganizationID, "org");
  // Given a value on purpose, so that its absence from the result shows it is left out rather than
  // just unset.
  context.Set(Key::kUserRole, "admin");
  context.Set(Key::kUserLocale, "id-ID");
  context.Set(Key::kUserLocale, "en-US");  // a later store hides the earlier one

  std::map<std::string, std::string> fields;
  for (const auto& [key, value] : logger::LogFields(context)) fields[key] = value;
  // Keys that were never set are still listed, with an empty value, so a line has the same ten
  // request fields whatever the request carried. The names are those written to the log:
  // kOrganizationID appears as "OrganizationIDKey".
  const std::map<std::string, std::string> expected{
      {"CorrelationID", "c"}, {"OrganizationIDKey", "org"},
      {"OutletID", ""},       {"AppVersion", ""},
      {"AppID", ""},          {"AppType", ""},
      {"UserID", ""},         {"platform", ""},
      {"deviceOS", ""},       {"userLocale", "en-US"},
  };
  EXPECT_EQ(fields, expected);
}

TEST_F(LoggerTest, ContextLoggerCarriesRequestFieldsAndMethod) {
  using Key = appcontext::RequestContext::Key;
  appcontext::RequestContext context;
  context.Set(Key::kCorrelationID, "corr-1");
  context.Set(Key::kUserID, "u-1");
  context.Set(Key::kUserRole, "manager");
  Capture("info", "json");

  const logger::ContextLogger log = logger::NewContextLogger(context, "OrderHandler::VoidOrder");
  // The error comes first and the message second; the error's text goes into the "Error" field and
  // not into msg.
  log.Errorf(util::Error("order already voided"), "void failed");
  log.Infof("voided");

  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u) << out_.str();
  const json error_line = json::parse(lines[0]);
  EXPECT_EQ(error_line["level"], "error");
  EXPECT_EQ(error_line["msg"], "void failed");
  EXPECT_EQ(error_line["Error"], "order already voided");
  EXPECT_EQ(error_line["Method"], "OrderHandler::VoidOrder");
  EXPECT_EQ(error_line["CorrelationID"], "corr-1");
  EXPECT_EQ(error_line["UserID"], "u-1");
  // The role was set to "manager" above, but must not reach the log.
  EXPECT_FALSE(error_line.contains("userRole"));
  // 10 request fields, Method, Error, level, msg, time.
  EXPECT_EQ(error_line.size(), 15u);

  const json info_line = json::parse(lines[1]);
  EXPECT_EQ(info_line["level"], "info");
  EXPECT_EQ(info_line["msg"], "voided");
  // The same logger wrote the error line just before. The error belongs to that one call and must
  // not stick to the logger.
  EXPECT_FALSE(info_line.contains("Error"));
}

// Runs body(0) to body(threads - 1) on threads of their own, started at once.
void RunAtOnce(int threads, const std::function<void(int)>& body) {
  // Counts only the new threads, not the caller: each waits until the last has arrived, so that
  // they compete for the logger instead of running one after another.
  std::latch start(threads);
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    // t is copied because the loop goes on changing it. The rest may be captured by reference,
    // since the joins below end every thread before the function returns.
    running.emplace_back([&, t] {
      start.arrive_and_wait();
      body(t);
    });
  }
  for (std::thread& thread : running) thread.join();
}

// Each written line names its thread and its number within that thread.
void ExpectEveryLineInThreadOrder(const std::vector<std::pair<int, int>>& written, int threads,
                                  int lines_per_thread) {
  // next[t] is the number that thread t's next line must have. After the lines (0,0), (1,0), (0,1)
  // it holds {2, 1}; another (0,1) or an early (0,3) then fails. Lines of different threads may
  // mix freely.
  std::vector<int> next(threads, 0);
  for (const auto& [thread, number] : written) {
    // Checked before thread is used as an index into next.
    ASSERT_TRUE(thread >= 0 && thread < threads) << thread;
    ASSERT_EQ(number, next[thread]) << "thread " << thread;
    ++next[thread];
  }
  // Lines lost at a thread's end leave no gap in its numbers, so only the final counts reveal
  // them.
  EXPECT_EQ(next, std::vector<int>(threads, lines_per_thread));
}

TEST_F(LoggerTest, ManyThreadsAtOnceLoseNoLineAndKeepTheirOrder) {
  constexpr int kThreads = 16;
  constexpr int kLines = 5000;  // more text than the queue holds
  Capture("info", "json");
  // 16 threads with 5000 lines each make 80,000 lines.
  RunAtOnce(kThreads, [](int thread) {
    for (int n = 0; n < kLines; ++n) {
      logger::NonContext()
          .WithField("thread", std::to_string(thread))
          .WithField("n", std::to_string(n))
          .Info("stock updated");
    }
  });

  std::vector<std::pair<int, int>> written;
  for (const std::string& line : Lines()) {
    const json parsed = json::parse(line, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << line;
    written.emplace_back(std::stoi(parsed["thread"].get<std::string>()),
                         std::stoi(parsed["n"].get<std::string>()));
  }
  ExpectEveryLineInThreadOrder(written, kThreads, kLines);
}

TEST(LineWriter, AFullQueueMakesLoggersWaitAndStopWritesEverything) {
  constexpr int kThreads = 8;
  constexpr int kLines = 1000;
  // Declared outside the block so that it outlives the writer, which may still write to it while
  // stopping.
  std::ostringstream out;
  {
    // Room for a few lines: nearly every line waits for the writer.
    logger::LineWriter writer(std::make_shared<spdlog::sinks::ostream_sink_mt>(out), 64);
    RunAtOnce(kThreads, [&writer](int thread) {
      for (int n = 0; n < kLines; ++n) {
        logger::PendingLine line;
        line.text = std::to_string(thread) + " " + std::to_string(n) + " ";
        // Marks where the time belongs in the text. For thread 3 and n 17 the text is "3 17 ", so
        // time_at is 5 and the time lands at the end, as the shape below expects.
        line.time_at = line.text.size();
        line.time = std::chrono::system_clock::now();
        writer.Write(std::move(line));
      }
    });
  }  // the writer stops here

  std::vector<std::pair<int, int>> written;
  std::istringstream lines(out.str());
  std::string line;
  const std::regex shape(
      "(\\d+) (\\d+) \\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})");
  while (std::getline(lines, line)) {
    std::smatch parts;
    // Lines torn or mixed by two threads would not match the shape.
    ASSERT_TRUE(std::regex_match(line, parts, shape)) << line;
    written.emplace_back(std::stoi(parts[1]), std::stoi(parts[2]));
  }
  ExpectEveryLineInThreadOrder(written, kThreads, kLines);
}

TEST_F(LoggerTest, TimeIsTheLocalTimeOfTheLogCall) {
  const std::regex text_time("time=\"([^\"]*)\" .*");
  for (const char* format : {"text", "json"}) {
    Capture("info", format);
    const auto before = std::chrono::system_clock::now();
    logger::NonContext().Info("now");
    // Taken before Lines() flushes, so a time stamped only when the line is written could fall
    // outside the two. Times are compared as text in whole seconds; either neighbour is accepted
    // because the second may change during the call.
    const auto after = std::chrono::system_clock::now();

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << format;
    std::string time;
    // Through string_view the characters are compared; comparing the const char* itself would
    // compare addresses.
    if (std::string_view(format) == "json") {
      time = json::parse(lines[0])["time"];
    } else {
      std::smatch parts;
      ASSERT_TRUE(std::regex_match(lines[0], parts, text_time)) << lines[0];
      time = parts[1];
    }
    EXPECT_THAT(time,
                testing::AnyOf(util::FormatLocalRfc3339(before), util::FormatLocalRfc3339(after)))
        << format;
  }
}

// Standard error, taking a while over each batch, so that lines are still
// queued when the process is told to end.
class SlowStderrSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  // base_sink calls this with its mutex held, so no lock is needed here. The payload is written as
  // it stands, without the sink's formatter.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::fwrite(msg.payload.data(), 1, msg.payload.size(), stderr);
  }
  void flush_() override { std::fflush(stderr); }
};

// True when text holds "msg=line-0" to "msg=line-<count - 1>", in this order.
bool HoldsNumberedLines(const std::string& text, int count) {
  // Finds each mark in turn and requires the number behind it to be the next expected one, so a
  // lost, repeated or swapped line gives false. atoi stops at the first character that is not a
  // digit, so what follows the number does not matter.
  const std::string mark = "msg=line-";
  int next = 0;
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    if (std::atoi(text.c_str() + at + mark.size()) != next) return false;
    ++next;
  }
  return next == count;
}

TEST(LoggerExitDeathTest, QueuedLinesAreWrittenBeforeTheProcessEnds) {
  constexpr int kLines = 20000;
  // The statuses differ, 3 and 1, so each case shows that its own way of ending was taken.
  const struct {
    const char* name;
    std::function<void()> end;
    int status;
  } cases[] = {
      {"std::exit", [] { std::exit(3); }, 3},
      {"StdFatal", [] { logger::StdFatal("cannot go on"); }, 1},
  };
  // A new process rather than a fork, so that its log has a writer thread of its own.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // The flag is global to the test program, so the old style is kept above and restored after the
  // loop.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& c : cases) {
    // The child sets up its own logger, queues the lines and ends at once. What it wrote to
    // standard error must then hold every line in order, which works only if ending the process
    // first drains the queue.
    EXPECT_EXIT(
        {
          logger::Setup("info", "text", std::make_shared<SlowStderrSink>());
          for (int n = 0; n < kLines; ++n) logger::NonContext().Info("line-" + std::to_string(n));
          c.end();
        },
        testing::ExitedWithCode(c.status),
        testing::Truly([](const std::string& err) { return HoldsNumberedLines(err, kLines); }))
        << c.name;
  }
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
