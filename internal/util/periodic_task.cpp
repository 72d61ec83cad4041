/*
 * Runs the work in a loop on one thread, waiting between runs on a condition that the destructor
 * signals.
 */
#include "internal/util/periodic_task.h"

namespace util {

PeriodicTask::PeriodicTask(std::chrono::milliseconds period, std::function<void()> work)
    : period_(period), work_(std::move(work)), thread_([this] {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
          lock.unlock();
          work_();
          lock.lock();
          // The predicate is tested before waiting, so a stop set during work_ ends the loop
          // without another period.
          stop_signal_.wait_for(lock, period_, [this] { return stopping_; });
        }
      }) {}

PeriodicTask::~PeriodicTask() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_signal_.notify_all();
  thread_.join();
}

}  // namespace util
