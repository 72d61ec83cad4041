#pragma once

#include <string>

namespace middleware {

// The call stack of the most recent exception thrown on this thread, as text.
std::string LastThrowStack();

// Notes the current stack as this thread's latest throw site (called by the throw hook).
void RecordThrowSite();

}  // namespace middleware
