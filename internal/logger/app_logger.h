#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/util/result.h"

namespace spdlog::sinks {
class sink;
}

namespace logger {

// Lowest to highest verbosity; a log set to a level writes that level and all before it.
enum class Level { kPanic, kFatal, kError, kWarn, kInfo, kDebug, kTrace };

// panic, fatal, error, warn or warning, info, debug, trace, in any letter case.
util::Result<Level> ParseLevel(std::string_view name);
std::string_view LevelName(Level level);

// Builds the process log on standard output: JSON lines when format is
// exactly "json", text lines otherwise. An unknown level ends the process
// with exit status 1. A sink may be given instead of standard output (tests).
// Lines logged before go to the earlier output.
void Setup(std::string_view level, std::string_view format,
           std::shared_ptr<spdlog::sinks::sink> sink = nullptr);

// A thread of the log's own writes the lines; logging only queues them. Flush
// returns once the lines logged before it are written (or after a few
// seconds). At exit (return from main, std::exit) the queued lines are written.
void Flush();

using Fields = std::vector<std::pair<std::string, std::string>>;

// A log entry with fields; copying is cheap enough for per-request use.
class Entry {
 public:
  Entry() = default;
  explicit Entry(Fields fields) : fields_(std::move(fields)) {}

  Entry WithField(std::string key, std::string value) const;
  // The error's message; its detail, when it has one, as "error_detail".
  Entry WithError(const util::Error& error) const {
    Entry entry = WithField("error", error.message);
    return error.detail.empty() ? entry : entry.WithField("error_detail", error.detail);
  }

  void Log(Level level, std::string_view message) const;
  void Error(std::string_view message) const { Log(Level::kError, message); }
  void Warn(std::string_view message) const { Log(Level::kWarn, message); }
  void Info(std::string_view message) const { Log(Level::kInfo, message); }
  void Debug(std::string_view message) const { Log(Level::kDebug, message); }

  const Fields& fields() const { return fields_; }

 private:
  Fields fields_;
};

// The context-free logger: an entry without fields.
Entry NonContext();

struct PendingLine;

// Keeps back the lines the running request logs while it lives, for a guard
// that lets the request go on before it knows whether the caller may:
// Release writes them, in order, with the times they were logged at, and
// lets later lines through; Discard drops them. Destroyed while still
// holding, it writes them.
class HeldLines {
 public:
  HeldLines();
  ~HeldLines();
  HeldLines(const HeldLines&) = delete;
  HeldLines& operator=(const HeldLines&) = delete;

  // first runs once holding stopped, ahead of the held lines: its own lines go first.
  void Release(const std::function<void()>& first = {});
  void Discard();
  // Called by the log for each line of the strand while held.
  void Hold(PendingLine line);

 private:
  void Stop();

  HeldLines* outer_;  // a hold this one hides, restored at its end
  bool holding_ = true;
  std::vector<PendingLine> lines_;
};

bool Enabled(Level level);

// Start and stop messages: standard error, prefixed with the local date and time.
void StdLog(std::string_view message);
[[noreturn]] void StdFatal(std::string_view message);

}  // namespace logger
