// The coroutine stacks a loop keeps: enough for the last burst while it runs,
// a few once it is over.
#include "internal/server/stack_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kKeptIdle = 2;
constexpr std::size_t kKeptMost = 8;

// Takes count stacks, writes to each (they are usable), and gives them all back.
void Burst(server::StackCache& cache, std::size_t count) {
  std::vector<boost::context::stack_context> taken;
  for (std::size_t i = 0; i < count; ++i) {
    taken.push_back(cache.Take());
    // The stack grows down from sp; touch its top page.
    std::memset(static_cast<char*>(taken.back().sp) - 4096, 0xab, 4096);
  }
  for (boost::context::stack_context& stack : taken) cache.Give(stack);
}

TEST(StackCache, KeepsWhatTheLastBurstUsedAndOnlyAFewOnceItIsOver) {
  server::StackCache cache(kKeptIdle, kKeptMost);
  Burst(cache, 10);
  EXPECT_EQ(cache.free_stacks(), kKeptMost);  // the two beyond the cap went at once

  EXPECT_EQ(cache.Settle(), 0u);  // the burst of this period may come again
  EXPECT_EQ(cache.free_stacks(), kKeptMost);
  EXPECT_EQ(cache.Settle(), kKeptMost - kKeptIdle);  // a quiet period
  EXPECT_EQ(cache.free_stacks(), kKeptIdle);
  EXPECT_EQ(cache.Settle(), 0u);

  // A steady load of three at a time keeps three.
  for (int period = 0; period < 3; ++period) {
    SCOPED_TRACE(period);
    Burst(cache, 3);
    Burst(cache, 3);
    EXPECT_EQ(cache.Settle(), 0u);
    EXPECT_EQ(cache.free_stacks(), 3u);
  }
}

TEST(StackCache, StacksInUseAtASettleCountForTheNextPeriod) {
  server::StackCache cache(kKeptIdle, kKeptMost);
  std::vector<boost::context::stack_context> held;
  for (int i = 0; i < 5; ++i) held.push_back(cache.Take());
  EXPECT_EQ(cache.Settle(), 0u);
  for (boost::context::stack_context& stack : held) cache.Give(stack);
  EXPECT_EQ(cache.free_stacks(), 5u);
  EXPECT_EQ(cache.Settle(), 0u);  // they were in use in this period
  EXPECT_EQ(cache.Settle(), 5u - kKeptIdle);
  EXPECT_EQ(cache.free_stacks(), kKeptIdle);
}

}  // namespace
