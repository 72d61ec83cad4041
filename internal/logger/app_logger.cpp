#include "internal/logger/app_logger.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "internal/util/time_util.h"

namespace logger {
namespace {

struct ProcessLog {
  std::shared_ptr<spdlog::logger> out;
  Level level = Level::kInfo;
  bool json = false;
};

// Written once by Setup before any request is served; read-only afterwards.
std::shared_ptr<spdlog::logger> NewOutput(std::shared_ptr<spdlog::sinks::sink> sink) {
  if (!sink) sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
  auto out = std::make_shared<spdlog::logger>("pos", std::move(sink));
  out->set_pattern("%v");  // lines are formatted here, not by spdlog
  out->set_level(spdlog::level::trace);
  out->flush_on(spdlog::level::trace);
  return out;
}

ProcessLog& Process() {
  static ProcessLog log{NewOutput(nullptr), Level::kInfo, false};
  return log;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool NeedsQuoting(std::string_view value) {
  if (value.empty()) return true;
  return std::any_of(value.begin(), value.end(), [](unsigned char c) {
    return !(std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '/' || c == '@' ||
             c == '^' || c == '+');
  });
}

std::string TextValue(std::string_view value) {
  if (!NeedsQuoting(value)) return std::string(value);
  return nlohmann::json(std::string(value))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string FormatLine(Level level, std::string_view message, const Fields& fields, bool json) {
  const std::string time = util::FormatLocalRfc3339(std::chrono::system_clock::now());
  // Keys in ascending order, as the fields of one entry are a set.
  std::map<std::string, std::string> sorted;
  for (const auto& [key, value] : fields) sorted[key] = value;
  if (json) {
    sorted["level"] = std::string(LevelName(level));
    sorted["msg"] = std::string(message);
    sorted["time"] = time;
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    for (const auto& [key, value] : sorted) line[key] = value;
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  std::string line =
      "time=\"" + time + "\" level=" + std::string(LevelName(level)) + " msg=" + TextValue(message);
  for (const auto& [key, value] : sorted) line += " " + key + "=" + TextValue(value);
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
  const util::Result<Level> parsed = ParseLevel(level);
  if (!parsed.ok()) {
    std::fprintf(stderr, "%s\n", parsed.error().message.c_str());
    std::exit(1);
  }
  ProcessLog& log = Process();
  log.out = NewOutput(std::move(sink));
  log.level = *parsed;
  log.json = format == "json";
}

bool Enabled(Level level) { return level <= Process().level; }

Entry Entry::WithField(std::string key, std::string value) const {
  Entry copy = *this;
  copy.fields_.emplace_back(std::move(key), std::move(value));
  return copy;
}

void Entry::Log(Level level, std::string_view message) const {
  if (!Enabled(level)) return;
  const ProcessLog& log = Process();
  log.out->log(spdlog::level::info, FormatLine(level, message, fields_, log.json));
}

Entry NonContext() { return Entry(); }

void StdLog(std::string_view message) {
  const std::string line = util::FormatLocalDateTime(std::chrono::system_clock::now()) + " " +
                           std::string(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void StdFatal(std::string_view message) {
  StdLog(message);
  std::exit(1);
}

}  // namespace logger
