#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "internal/util/time_util.h"

namespace spdlog::sinks {
class sink;
}

namespace logger {

// A log line as the logging thread leaves it; the writer puts the time stamp in.
struct PendingLine {
  std::string text;         // without the time stamp and the final newline
  std::size_t time_at = 0;  // where in text the time stamp goes
  std::chrono::system_clock::time_point time;
};

// Writes log lines from a thread of its own, so a logging thread only queues
// its line. The writer stamps the times, joins what is waiting into one batch
// and hands it to the sink in one call, flushed once; a line logged while the
// writer is idle is written at once. Lines are written in the order they were
// queued. The queue holds at most queue_bytes of text (and always one line):
// a thread finding it full waits until the writer takes the queue.
class LineWriter {
 public:
  // How long Flush and Stop wait for the sink to take the queued lines.
  static constexpr std::chrono::seconds kWriteWait{5};
  // The writer's rest after a batch, so that busy logging makes batches and
  // does not wake it for every line.
  static constexpr std::chrono::milliseconds kBatchPause{1};

  LineWriter(std::shared_ptr<spdlog::sinks::sink> sink, std::size_t queue_bytes);
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  void Write(PendingLine line);
  // Returns once the lines queued before the call are written (false after kWriteWait).
  bool Flush();
  // Flushes, then writes later lines to sink.
  void UseSink(std::shared_ptr<spdlog::sinks::sink> sink);
  // Writes what is queued and ends the writer thread, waiting at most
  // kWriteWait; from then on each line is written by the thread logging it.
  void Stop();

 private:
  // A sink with the time-stamp cache of the lines written to it.
  struct Output {
    std::shared_ptr<spdlog::sinks::sink> sink;
    util::LocalRfc3339Formatter clock;
  };

  static std::shared_ptr<Output> NewOutput(std::shared_ptr<spdlog::sinks::sink> sink);
  static void Deliver(Output& output, std::span<const PendingLine> lines, std::string& batch);
  void Run();

  const std::size_t queue_bytes_;
  const pid_t started_in_;  // a forked child has no writer thread
  std::mutex mutex_;
  std::condition_variable work_;      // lines queued, or Stop
  std::condition_variable progress_;  // lines taken, written, or the writer ended
  std::shared_ptr<Output> output_;
  std::vector<PendingLine> pending_;
  std::size_t pending_bytes_ = 0;
  std::uint64_t queued_ = 0;
  std::uint64_t written_ = 0;
  bool stopping_ = false;
  bool writer_ended_ = false;
  std::thread writer_;
};

// Standard output, one write(2) per batch.
std::shared_ptr<spdlog::sinks::sink> NewStdoutSink();

}  // namespace logger
