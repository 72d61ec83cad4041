#include "internal/middleware/throw_trace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace middleware {
namespace {

// By the time a catch block runs the throwing frames are gone, so the stack is
// taken when the exception is thrown and kept per thread.
struct ThrowSite {
  std::array<void*, 48> frames{};
  int depth = 0;
};

thread_local ThrowSite last_throw;

std::string Demangle(const char* symbol_line) {
  // backtrace_symbols lines look like "binary(mangled+0x1f) [0xaddr]".
  std::string line(symbol_line);
  const auto open = line.find('(');
  const auto plus = line.find('+', open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return line;
  const std::string mangled = line.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
  if (status != 0 || !name) return line;
  return line.substr(0, open + 1) + name.get() + line.substr(plus);
}

}  // namespace

void RecordThrowSite() {
  last_throw.depth =
      backtrace(last_throw.frames.data(), static_cast<int>(last_throw.frames.size()));
}

std::string LastThrowStack() {
  if (last_throw.depth <= 0) return "(no stack captured)";
  std::unique_ptr<char*, void (*)(void*)> symbols(
      backtrace_symbols(last_throw.frames.data(), last_throw.depth), std::free);
  std::string text;
  // Frames 0 and 1 are the capture itself and the throw hook.
  for (int i = 2; i < last_throw.depth; ++i) {
    text += symbols ? Demangle(symbols.get()[i]) : "?";
    text += "\n";
  }
  return text;
}

}  // namespace middleware
