#include "internal/util/memory_release.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace util {
namespace {

constexpr int kNiceness = 10;

// One thread that trims when asked, below the event loops' priority. A trim
// walks every arena, each locked in turn, and after large answers takes tens
// to hundreds of milliseconds that no loop may spend; asks that come while it
// runs fold into one more trim.
class Trimmer {
 public:
  Trimmer() : thread_([this] { Serve(); }) {}
  ~Trimmer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Trimmer(const Trimmer&) = delete;
  Trimmer& operator=(const Trimmer&) = delete;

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
      malloc_trim(0);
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
  static Trimmer trimmer;
  trimmer.Ask();
}

}  // namespace util
