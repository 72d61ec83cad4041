#include "internal/util/worker_pool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>

namespace util {
namespace {

constexpr int kNiceness = 10;

}  // namespace

struct WorkerPool::Job {
  enum State { kQueued, kRunning, kDone, kAbandoned };
  std::function<void()> body;
  std::atomic<int> state{kQueued};
  std::exception_ptr failure;  // what body threw, thrown again to the caller
  WakeUp done;
};

WorkerPool::WorkerPool(int threads) {
  for (int i = 0; i < std::max(threads, 1); ++i) threads_.emplace_back([this] { Serve(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool WorkerPool::RunOnPool(std::function<void()> body, Deadline start_by) {
  auto job = std::make_shared<Job>();
  job->body = std::move(body);
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(job);
  }
  queued_.notify_one();
  if (job->done.Wait(start_by)) return Finished(*job);
  int queued = Job::kQueued;
  if (job->state.compare_exchange_strong(queued, Job::kAbandoned)) return false;
  // It has started: body uses the caller's stack, so wait for its end. The
  // work itself is bounded (a hash, a call with its own time-out).
  while (!job->done.Wait(std::chrono::steady_clock::now() + std::chrono::seconds(60))) {
  }
  return Finished(*job);
}

bool WorkerPool::Finished(const Job& job) {
  if (job.failure) std::rethrow_exception(job.failure);
  return true;
}

void WorkerPool::Serve() {
  // Below the event loops in priority: a flood of hashing uses the cores the
  // loops leave idle, and never delays a loop that has work.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNiceness);
  while (true) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    int queued = Job::kQueued;
    if (!job->state.compare_exchange_strong(queued, Job::kRunning)) continue;  // abandoned
    try {
      job->body();
    } catch (...) {
      job->failure = std::current_exception();
    }
    job->state = Job::kDone;
    job->done.Fire();
  }
}

WorkerPool& CpuPool() {
  static WorkerPool pool(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  return pool;
}

}  // namespace util
