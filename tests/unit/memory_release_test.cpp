// The release of free memory after a large request: which requests trim, and
// that memory a thread freed goes back to the system.
#include "internal/util/memory_release.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using util::kLargeRequestBytes;

std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t pages = 0;
  std::int64_t resident_pages = 0;
  statm >> pages >> resident_pages;
  return resident_pages * sysconf(_SC_PAGESIZE);
}

TEST(MemoryReleaseTest, TrimsOnlyAfterALargeBodyOrAnswer) {
  struct Case {
    std::string name;
    std::size_t request_bytes;
    std::size_t answer_bytes;
    bool trims;
  };
  const std::vector<Case> cases = {
      {"small both", 2'000, 50'000, false},
      {"both at the limit", kLargeRequestBytes, kLargeRequestBytes, false},
      {"body over the limit", kLargeRequestBytes + 1, 100, true},
      {"answer over the limit", 0, kLargeRequestBytes + 1, true},
      {"both large", 50 * kLargeRequestBytes, 98 * kLargeRequestBytes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(util::ReleaseMemoryAfterLargeRequest(c.request_bytes, c.answer_bytes), c.trims);
  }
}

// Fills 64 MiB with small blocks (below the mmap threshold, so they come from
// the thread's arena) and frees all but every 64th: the kept ones hold the
// arena's end, so it cannot give the free space back by shrinking, as memory
// freed among longer-lived blocks stays.
void FreeMostOfManySmallBlocks(std::vector<void*>& kept) {
  constexpr std::size_t kBlock = 1024;
  constexpr std::size_t kBlocks = 64 * 1024;
  constexpr std::size_t kKeepEvery = 64;
  std::vector<void*> blocks(kBlocks);
  for (void*& block : blocks) {
    block = std::malloc(kBlock);
    std::memset(block, 0x5a, kBlock);
  }
  for (std::size_t i = 0; i < kBlocks; ++i) {
    if (i % kKeepEvery == kKeepEvery - 1) {
      kept.push_back(blocks[i]);
    } else {
      std::free(blocks[i]);
    }
  }
}

TEST(MemoryReleaseTest, HandsMemoryFreedOnAnyThreadBackToTheSystem) {
  constexpr std::int64_t kMiB = 1 << 20;
  for (const bool on_other_thread : {false, true}) {
    SCOPED_TRACE(on_other_thread ? "freed on another thread" : "freed on this thread");
    std::vector<void*> kept;
    kept.reserve(1024);
    const std::int64_t before_fill = ResidentBytes();
    if (on_other_thread) {
      std::thread([&] { FreeMostOfManySmallBlocks(kept); }).join();
    } else {
      FreeMostOfManySmallBlocks(kept);
    }
    ASSERT_TRUE(util::ReleaseMemoryAfterLargeRequest(0, 2 * kLargeRequestBytes));
    // The purge runs on its own thread: wait for it, 10 seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::int64_t after_release = ResidentBytes();
    while (after_release >= before_fill + 32 * kMiB &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      after_release = ResidentBytes();
    }
    EXPECT_LT(after_release, before_fill + 32 * kMiB)
        << "resident before " << before_fill / kMiB << " MiB, after release "
        << after_release / kMiB << " MiB";
    for (void* block : kept) std::free(block);
  }
}

}  // namespace
