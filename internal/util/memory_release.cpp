#include "internal/util/memory_release.h"

#include <jemalloc/jemalloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace util {
namespace {

constexpr int kNiceness = 10;

// Hands the free pages of every jemalloc arena back to the system at once,
// instead of after their decay time.
void PurgeAllArenas() {
  static const std::string kPurgeAll = "arena." + std::to_string(MALLCTL_ARENAS_ALL) + ".purge";
  mallctl(kPurgeAll.c_str(), nullptr, nullptr, nullptr, 0);
}

// One thread that purges when asked, below the event loops' priority. A purge
// walks every arena, each locked in turn, and hands pages back with madvise:
// time no loop may spend. Asks that come while it runs fold into one more purge.
class Purger {
 public:
  Purger() : thread_([this] { Serve(); }) {}
  ~Purger() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Purger(const Purger&) = delete;
  Purger& operator=(const Purger&) = delete;

  void Ask() {
    {
      std::lock_guard lock(mutex_);
      asked_ = true;
    }
    wake_.notify_one();
  }

 private:
  void Serve() {
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNiceness);
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stopping_ || asked_; });
      if (stopping_) return;
      asked_ = false;
      lock.unlock();
      PurgeAllArenas();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool asked_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the members it uses exist
};

}  // namespace

bool ReleaseMemoryAfterLargeRequest(std::size_t request_bytes, std::size_t answer_bytes) {
  if (request_bytes <= kLargeRequestBytes && answer_bytes <= kLargeRequestBytes) return false;
  ReleaseFreeMemory();
  return true;
}

void ReleaseFreeMemory() {
  static Purger purger;
  purger.Ask();
}

}  // namespace util
