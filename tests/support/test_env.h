#pragma once

#include <cstdlib>
#include <string>

namespace testsupport {

// The value of an environment variable set by scripts/test, or "".
inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A unique suffix for names and e-mails, so tests running in parallel against
// one database never collide.
std::string UniqueSuffix();

}  // namespace testsupport

// Skips a test that needs the services scripts/test starts when they are absent.
#define POS_REQUIRE_ENV(name)                                                 \
  do {                                                                        \
    if (::testsupport::Env(name).empty()) GTEST_SKIP() << name " is not set"; \
  } while (0)
