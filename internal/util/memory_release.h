#pragma once

#include <cstddef>

namespace util {

// A request or answer above this size leaves the freed memory worth handing
// back to the system.
inline constexpr std::size_t kLargeRequestBytes = std::size_t{1} << 20;

// After a request whose body or answer was over kLargeRequestBytes: asks for
// the free memory of every malloc arena to be handed back to the system
// (malloc_trim), and answers true; otherwise false. glibc keeps what a thread
// freed in that thread's arena for its next allocations, so without it one
// large answer per loop thread would stay resident for good. The trim runs on
// a thread of its own, soon after, and never blocks the caller: after answers
// of 5 MB it takes 20 to 150 ms, after ones of 100 MB 200 to 400 ms. Fewer
// arenas (M_ARENA_MAX) would also cap what stays, but make the loops wait on
// each other's arena locks: 16 pages of 5 MB at once took 4.9 s each with 4
// arenas, 0.6 s with glibc's default (8 per core).
bool ReleaseMemoryAfterLargeRequest(std::size_t request_bytes, std::size_t answer_bytes);

// Asks for the same trim at once: after a burst of connections or requests
// ended, whose many small blocks stay in the arenas of the loops that freed them.
void ReleaseFreeMemory();

}  // namespace util
