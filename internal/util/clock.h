#pragma once

#include "internal/util/time_util.h"

namespace util {

// Where repositories, processors and services take the time from. The wiring
// passes SystemClock; tests pass a clock they set (a month end, a fixed day).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Timestamp Now() const = 0;
};

class SystemClock final : public Clock {
 public:
  Timestamp Now() const override { return util::Now(); }
};

}  // namespace util
