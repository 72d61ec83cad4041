#pragma once

#include <boost/context/protected_fixedsize_stack.hpp>
#include <boost/context/stack_context.hpp>
#include <cstddef>
#include <vector>

namespace server {

// The stacks of one event loop's handler coroutines, used only on that loop's
// thread. A fresh stack costs mmap, mprotect and munmap, so ended ones are
// kept for reuse; but a stack keeps every page its handler touched, so after a
// burst the surplus goes back to the system: Settle, called every few seconds,
// keeps as many free stacks as the burst since the last call needed, and no
// more than kept_idle once the burst is over.
class StackCache {
 public:
  // Pages are committed only when touched; the guard page below turns an
  // overflow into a crash instead of silent corruption.
  static constexpr std::size_t kStackSize = 256 * 1024;

  StackCache(std::size_t kept_idle, std::size_t kept_most);
  ~StackCache();
  StackCache(const StackCache&) = delete;
  StackCache& operator=(const StackCache&) = delete;

  boost::context::stack_context Take();
  void Give(boost::context::stack_context& stack);

  // Frees the free stacks beyond what the most stacks in use since the last
  // call leave free, at least kept_idle; answers how many it freed.
  std::size_t Settle();

  std::size_t free_stacks() const { return free_.size(); }

 private:
  boost::context::protected_fixedsize_stack make_;
  std::size_t kept_idle_;
  std::size_t kept_most_;
  std::vector<boost::context::stack_context> free_;
  std::size_t in_use_ = 0;
  std::size_t most_in_use_ = 0;  // since the last Settle
};

}  // namespace server
