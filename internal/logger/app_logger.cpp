/*
 * Turns a log call into one finished line, text or JSON, and queues it for the writer thread.
 * Entry::Log drops lines more verbose than the set level, formats the rest with an empty gap for
 * the time stamp, then gives them to the strand's current HeldLines if there is one and otherwise
 * to the process's LineWriter. Level, format and writer sit in one ProcessLog created on first
 * use. Setup changes its level and format without a lock, so it has to run before other threads
 * log.
 */
#include "internal/logger/app_logger.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "internal/logger/line_writer.h"
#include "internal/util/json_writer.h"
#include "internal/util/socket_wait.h"
#include "internal/util/time_util.h"

namespace logger {
namespace {

// Text waiting for the writer; a logging thread that finds the queue full waits.
constexpr std::size_t kQueueBytes = 4 << 20;

struct ProcessLog {
  LineWriter writer{NewStdoutSink(), kQueueBytes};
  // Written once by Setup before any request is served; read-only afterwards.
  Level level = Level::kInfo;
  bool json = false;
};

ProcessLog& Process() {
  // Never destroyed, so lines logged while static objects are destroyed still
  // get written; what is queued at exit is written then.
  static ProcessLog* const log = [] {
    auto* created = new ProcessLog();
    // Exit handlers and static destructors run in reverse order, so a static object built before
    // the log's first use is destroyed after this Stop; lines it logs then are written by the
    // logging thread itself.
    std::atexit([] { Process().writer.Stop(); });
    return created;
  }();
  return *log;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The bytes go in as unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool NeedsQuoting(std::string_view value) {
  // An empty value is quoted so that key="" still shows a value.
  if (value.empty()) return true;
  return std::any_of(value.begin(), value.end(), [](unsigned char c) {
    return !(std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '/' || c == '@' ||
             c == '^' || c == '+');
  });
}

// A quoted value is written as a JSON text, invalid UTF-8 replaced.
void AppendTextValue(std::string& out, std::string_view value) {
  if (!NeedsQuoting(value)) {
    out += value;
    return;
  }
  util::JsonWriter(out).String(value);
}

// The entry's fields and the line's own keys, in ascending order of keys; of
// fields with the same key the last one counts, and the line's own keys
// (level, msg, time) win over fields of those names.
using KeyedValues = std::vector<std::pair<std::string_view, std::string_view>>;
// The result holds views into fields and into the texts behind own, so it must not outlive either.
KeyedValues SortedFields(const Fields& fields, const KeyedValues& own) {
  KeyedValues sorted;
  sorted.reserve(fields.size() + own.size());
  for (const auto& [key, value] : fields) sorted.emplace_back(key, value);
  sorted.insert(sorted.end(), own.begin(), own.end());
  // The sort has to be stable: equal keys stay in insertion order, own keys last, and the loop
  // below lets the later entry overwrite the earlier. Fields b=1, a=2, b=3 come out as a=2, b=3.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  KeyedValues unique;
  unique.reserve(sorted.size());
  for (const auto& entry : sorted) {
    if (!unique.empty() && unique.back().first == entry.first) {
      unique.back() = entry;
    } else {
      unique.push_back(entry);
    }
  }
  return unique;
}

// The line without its time stamp, which the writer puts in.
PendingLine FormatLine(Level level, std::string_view message, const Fields& fields, bool json) {
  PendingLine line;
  // Taken on the logging thread, so neither a wait in the queue nor a hold shifts the time shown.
  line.time = std::chrono::system_clock::now();
  line.text.reserve(256);
  if (json) {
    const KeyedValues sorted =
        SortedFields(fields, {{"level", LevelName(level)}, {"msg", message}, {"time", ""}});
    util::JsonWriter writer(line.text);
    writer.BeginObject();
    for (const auto& [key, value] : sorted) {
      writer.Key(key);
      // Key has written everything up to the value, so String's opening quote lands at size() and
      // the stamp belongs one past it. A caller's own "time" field was already displaced by the
      // empty one.
      if (key == "time") line.time_at = line.text.size() + 1;  // inside the quotes
      writer.String(value);
    }
    writer.EndObject();
    return line;
  }
  line.text = "time=\"";
  line.time_at = line.text.size();
  line.text += "\" level=";
  line.text += LevelName(level);
  line.text += " msg=";
  AppendTextValue(line.text, message);
  // The head is already written, so no own keys are passed; a field named msg appears after it as
  // a further pair.
  for (const auto& [key, value] : SortedFields(fields, {})) {
    line.text += ' ';
    line.text += key;
    line.text += '=';
    AppendTextValue(line.text, value);
  }
  return line;
}

}  // namespace

util::Result<Level> ParseLevel(std::string_view name) {
  const std::string lower = Lower(name);
  if (lower == "panic") return Level::kPanic;
  if (lower == "fatal") return Level::kFatal;
  if (lower == "error") return Level::kError;
  if (lower == "warn" || lower == "warning") return Level::kWarn;
  if (lower == "info") return Level::kInfo;
  if (lower == "debug") return Level::kDebug;
  if (lower == "trace") return Level::kTrace;
  return util::Error("not a valid log level: \"" + std::string(name) + "\"");
}

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::kPanic:
      return "panic";
    case Level::kFatal:
      return "fatal";
    case Level::kError:
      return "error";
    case Level::kWarn:
      // ParseLevel accepts this spelling as well as "warn", so the name reads back to the same
      // level.
      return "warning";
    case Level::kInfo:
      return "info";
    case Level::kDebug:
      return "debug";
    case Level::kTrace:
      return "trace";
  }
  return "unknown";
}

void Setup(std::string_view level, std::string_view format,
           std::shared_ptr<spdlog::sinks::sink> sink) {
  // Checked before the log is touched, so an unknown level exits without switching the sink.
  const util::Result<Level> parsed = ParseLevel(level);
  if (!parsed.ok()) {
    std::fprintf(stderr, "%s\n", parsed.error().message.c_str());
    std::exit(1);
  }
  ProcessLog& log = Process();
  log.writer.UseSink(sink ? std::move(sink) : NewStdoutSink());
  log.level = *parsed;
  log.json = format == "json";
}

// A smaller value is more severe: at kInfo (3), kError (2) passes and kDebug (5) does not.
bool Enabled(Level level) { return level <= Process().level; }

void Flush() { Process().writer.Flush(); }

Entry Entry::WithField(std::string key, std::string value) const {
  // Works on a copy, so an entry shared by several callers keeps its own fields.
  Entry copy = *this;
  copy.fields_.emplace_back(std::move(key), std::move(value));
  return copy;
}

void Entry::Log(Level level, std::string_view message) const {
  if (!Enabled(level)) return;
  ProcessLog& log = Process();
  PendingLine line = FormatLine(level, message, fields_, log.json);
  if (auto* held = static_cast<HeldLines*>(util::StrandLocal(util::StrandSlot::kHeldLogLines))) {
    return held->Hold(std::move(line));
  }
  log.writer.Write(std::move(line));
}

Entry NonContext() { return Entry(); }

HeldLines::HeldLines()
    : outer_(static_cast<HeldLines*>(util::StrandLocal(util::StrandSlot::kHeldLogLines))) {
  // outer_ has already saved the previous hold, so nested holds form a stack with the newest on
  // top.
  util::StrandLocal(util::StrandSlot::kHeldLogLines) = this;
}

HeldLines::~HeldLines() { Release(); }

void HeldLines::Hold(PendingLine line) { lines_.push_back(std::move(line)); }

void HeldLines::Release(const std::function<void()>& first) {
  // Makes a second Release, or the destructor's after a Release or Discard, do nothing.
  if (!holding_) return;
  // Must come before first runs: while the slot still names this hold, lines logged by first would
  // be appended behind the held ones.
  Stop();
  if (first) first();
  for (PendingLine& line : lines_) Process().writer.Write(std::move(line));
  lines_.clear();
}

void HeldLines::Discard() {
  if (!holding_) return;
  Stop();
  lines_.clear();
}

void HeldLines::Stop() {
  holding_ = false;
  void*& slot = util::StrandLocal(util::StrandSlot::kHeldLogLines);
  // Reset only while the slot names this hold, so a newer one placed over it stays in force.
  if (slot == this) slot = outer_;
}

void StdLog(std::string_view message) {
  const std::string line = util::FormatLocalDateTime(std::chrono::system_clock::now()) + " " +
                           std::string(message) + "\n";
  // The whole line goes out in one call, so messages from different threads do not mix within a
  // line.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void StdFatal(std::string_view message) {
  StdLog(message);
  // std::exit runs the exit handlers, so lines still queued in the process log get written too.
  std::exit(1);
}

}  // namespace logger
