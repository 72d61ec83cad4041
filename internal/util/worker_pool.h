#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "internal/util/socket_wait.h"

namespace util {

// A few threads of their own for CPU-heavy work (password hashing) and
// blocking outbound calls. An event loop that ran them would serve nobody
// else meanwhile: a flood of sign-ins would stop it from accepting.
class WorkerPool {
 public:
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // On an event loop: runs work on a pool thread while the coroutine waits;
  // nullopt when no pool thread could start it before start_by. Elsewhere
  // (tools, tests) work runs on the calling thread.
  template <typename Work>
  auto Run(Work&& work, Deadline start_by) -> std::optional<std::invoke_result_t<Work&>> {
    if (!OnEventLoop()) return work();
    std::optional<std::invoke_result_t<Work&>> result;
    if (!RunOnPool([&] { result.emplace(work()); }, start_by)) return std::nullopt;
    return result;
  }

 private:
  struct Job;
  bool RunOnPool(std::function<void()> body, Deadline start_by);
  static bool Finished(const Job& job);
  void Serve();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::shared_ptr<Job>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The process's pool: one thread per core, running below the event loops'
// priority, so hashing takes only the CPU time the loops leave.
WorkerPool& CpuPool();

}  // namespace util
