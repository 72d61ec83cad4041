#pragma once

#include <cstddef>

namespace util {

// A request or answer above this size leaves the freed memory worth handing
// back to the system.
inline constexpr std::size_t kLargeRequestBytes = std::size_t{1} << 20;

// After a request whose body or answer was over kLargeRequestBytes: asks for
// the free pages of every allocator arena to be handed back to the system
// now rather than after their decay time, and answers true; otherwise false.
// The purge runs on a thread of its own, soon after, and never blocks the
// caller.
bool ReleaseMemoryAfterLargeRequest(std::size_t request_bytes, std::size_t answer_bytes);

// Asks for the same purge at once: after a burst of connections or requests
// ended, whose many small blocks stay in the arenas of the loops that freed them.
void ReleaseFreeMemory();

}  // namespace util
