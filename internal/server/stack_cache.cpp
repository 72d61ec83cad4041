/*
 * Hands out coroutine stacks last-in first-out from a free list, allocating only when it is empty,
 * and trims that list by the peak use counted between Settle calls.
 */
#include "internal/server/stack_cache.h"

#include <algorithm>

namespace server {

// Raising kept_most to at least kept_idle keeps the bounds in Settle ordered, which std::clamp
// requires.
StackCache::StackCache(std::size_t kept_idle, std::size_t kept_most)
    : make_(kStackSize), kept_idle_(kept_idle), kept_most_(std::max(kept_most, kept_idle)) {}

StackCache::~StackCache() {
  for (boost::context::stack_context& stack : free_) make_.deallocate(stack);
}

boost::context::stack_context StackCache::Take() {
  most_in_use_ = std::max(most_in_use_, ++in_use_);
  if (free_.empty()) return make_.allocate();
  boost::context::stack_context stack = free_.back();
  free_.pop_back();
  return stack;
}

void StackCache::Give(boost::context::stack_context& stack) {
  --in_use_;
  if (free_.size() < kept_most_) {
    free_.push_back(stack);
  } else {
    make_.deallocate(stack);
  }
}

std::size_t StackCache::Settle() {
  // With bounds 4 and 64, a peak of 30 and 10 still in use keeps 20; a quiet next interval gives
  // 0, raised to 4.
  const std::size_t keep = std::clamp(most_in_use_ - in_use_, kept_idle_, kept_most_);
  most_in_use_ = in_use_;
  std::size_t freed = 0;
  for (; free_.size() > keep; ++freed) {
    make_.deallocate(free_.back());
    free_.pop_back();
  }
  return freed;
}

}  // namespace server
