// Kept apart from <cxxabi.h>, whose declaration of __cxa_throw would clash.
#include <dlfcn.h>

#include <cstdlib>
#include <typeinfo>

#include "internal/middleware/throw_trace.h"

// Wraps the C++ runtime's throw entry point to note the stack of every throw.
// Throws are rare here (errors are values), so the cost does not matter.
extern "C" void __cxa_throw(void* thrown, std::type_info* type, void (*destructor)(void*)) {
  using RealThrow = void (*)(void*, std::type_info*, void (*)(void*));
  static const RealThrow real_throw = reinterpret_cast<RealThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
  middleware::RecordThrowSite();
  real_throw(thrown, type, destructor);
  std::abort();  // the real entry point never returns
}
