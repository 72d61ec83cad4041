/*
 * Moves log lines from the logging threads to a sink through a queue guarded by mutex_. Write
 * appends to pending_, and Run swaps the whole queue out and delivers it with the mutex released,
 * so slow output does not hold up queueing. The counters queued_ and written_ let Flush wait for a
 * fixed point. Stop makes Run drain the queue and set writer_ended_, after which Write delivers
 * its line itself.
 */
#include "internal/logger/line_writer.h"

#include <pthread.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>

namespace logger {
namespace {

// Has no lock of its own (null_mutex), so calls must come one at a time: from the writer thread,
// or under LineWriter's mutex_ once that thread has ended.
class StdoutSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
 protected:
  // Whatever else the process left in stdout's buffer goes out first, so the two keep their order.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // Keeps other threads' stdio output from slipping in between the flush and the write.
    flockfile(stdout);
    std::fflush(stdout);
    const char* data = msg.payload.data();
    std::size_t left = msg.payload.size();
    // write may take part of the data: if 60 of 100 bytes go out, the loop goes on with the
    // remaining 40.
    while (left > 0) {
      const ssize_t written = ::write(STDOUT_FILENO, data, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;  // nowhere left to write to
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    funlockfile(stdout);
  }
  void flush_() override {}
};

}  // namespace

LineWriter::LineWriter(std::shared_ptr<spdlog::sinks::sink> sink, std::size_t queue_bytes)
    : queue_bytes_(queue_bytes), started_in_(getpid()), output_(NewOutput(std::move(sink))) {
  // The server waits for its stop signals with sigwait: no other thread may take them.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  // A new thread inherits its creator's signal mask, so blocking around the start is enough; the
  // caller's own mask is put back afterwards.
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  writer_ = std::thread([this] { Run(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

LineWriter::~LineWriter() {
  Stop();
  // Stop can give up while the thread still runs. This join then waits without limit, since
  // destroying a joinable std::thread ends the program.
  if (writer_.joinable()) writer_.join();
}

// The pattern "%v" with an empty line ending adds nothing to the message, as Deliver already ends
// each line with a newline.
std::shared_ptr<LineWriter::Output> LineWriter::NewOutput(
    std::shared_ptr<spdlog::sinks::sink> sink) {
  // A batch is handed over as one message holding whole lines.
  sink->set_formatter(std::make_unique<spdlog::pattern_formatter>(
      "%v", spdlog::pattern_time_type::local, std::string()));
  auto output = std::make_shared<Output>();
  output->sink = std::move(sink);
  return output;
}

void LineWriter::Write(PendingLine line) {
  std::unique_lock lock(mutex_);
  // An empty queue admits a line of any size; without that, a line longer than queue_bytes_ would
  // wait forever.
  progress_.wait(lock, [&] {
    return writer_ended_ || pending_.empty() || pending_bytes_ + line.text.size() <= queue_bytes_;
  });
  if (writer_ended_) {
    std::string batch;
    // Delivered with the mutex still held, which keeps threads from using the sink at the same
    // time.
    Deliver(*output_, {&line, 1}, batch);
    return;
  }
  pending_bytes_ += line.text.size();
  pending_.push_back(std::move(line));
  ++queued_;
  // Only the first line needs to wake the writer; for later ones it has already been notified or
  // will find them after its pause.
  const bool was_empty = pending_.size() == 1;
  lock.unlock();
  if (was_empty) work_.notify_one();
}

bool LineWriter::Flush() {
  std::unique_lock lock(mutex_);
  // Fixing the target now keeps lines logged meanwhile from prolonging the wait: with 12 queued
  // and 9 written, it returns once written_ reaches 12.
  const std::uint64_t target = queued_;
  return progress_.wait_for(lock, kWriteWait, [&] { return written_ >= target; });
}

void LineWriter::UseSink(std::shared_ptr<spdlog::sinks::sink> sink) {
  Flush();
  std::shared_ptr<Output> output = NewOutput(std::move(sink));
  std::lock_guard lock(mutex_);
  output_ = std::move(output);
}

void LineWriter::Stop() {
  std::unique_lock lock(mutex_);
  if (getpid() != started_in_) {
    // A forked child: the writer thread stayed in the parent.
    std::string batch;
    Deliver(*output_, pending_, batch);
    written_ += pending_.size();
    pending_.clear();
    writer_ended_ = true;
    return;
  }
  stopping_ = true;
  work_.notify_one();
  const bool ended = progress_.wait_for(lock, kWriteWait, [this] { return writer_ended_; });
  lock.unlock();
  // Joins only a thread that has reported its end, so Stop stays within kWriteWait even when the
  // sink hangs.
  if (ended && writer_.joinable()) writer_.join();
}

// Splices each stamp in at time_at and reuses the caller's batch buffer. Lines refused by the
// sink's level or lost to an exception still count as written, so Flush does not wait for them.
void LineWriter::Deliver(Output& output, std::span<const PendingLine> lines, std::string& batch) {
  if (!output.sink->should_log(spdlog::level::info)) return;
  batch.clear();
  for (const PendingLine& line : lines) {
    batch.append(line.text, 0, line.time_at);
    batch += output.clock.Format(line.time);
    batch.append(line.text, line.time_at);
    batch += '\n';
  }
  try {
    output.sink->log(spdlog::details::log_msg("pos", spdlog::level::info, batch));
    output.sink->flush();
  } catch (const std::exception& e) {
    // The writer must outlive a failing sink.
    std::fprintf(stderr, "log output failed: %s\n", e.what());
  }
}

void LineWriter::Run() {
  std::vector<PendingLine> taken;
  std::string batch;
  std::unique_lock lock(mutex_);
  while (true) {
    work_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    // Waking with an empty queue means stopping_ is set, so the thread ends only after the queue
    // is drained.
    if (pending_.empty()) break;
    taken.swap(pending_);
    pending_bytes_ = 0;
    // Holding a reference keeps this Output alive if UseSink replaces output_ during delivery.
    const std::shared_ptr<Output> output = output_;
    lock.unlock();
    // Threads waiting for room can go on now, before the possibly slow delivery.
    progress_.notify_all();
    Deliver(*output, taken, batch);
    lock.lock();
    written_ += taken.size();
    taken.clear();
    progress_.notify_all();
    if (stopping_) continue;
    // Lines logged meanwhile queue up without waking the writer: the next batch.
    lock.unlock();
    std::this_thread::sleep_for(kBatchPause);
    lock.lock();
  }
  // Set under the same lock that saw the queue empty, so no line can be queued after the writer's
  // last look.
  writer_ended_ = true;
  progress_.notify_all();
}

std::shared_ptr<spdlog::sinks::sink> NewStdoutSink() { return std::make_shared<StdoutSink>(); }

}  // namespace logger
