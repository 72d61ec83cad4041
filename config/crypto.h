#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "internal/util/result.h"

namespace config {

// bcrypt cost of every stored password.
inline constexpr int kPasswordHashCost = 10;
// The most bytes of a password bcrypt takes into account.
inline constexpr std::size_t kMaxPasswordBytes = 72;

// Both run on the worker pool (util::CpuPool) when called from an event loop,
// and fail when the pool is too busy to start them in time.

// A bcrypt ("$2b$") hash of password at kPasswordHashCost with a fresh random salt;
// a password over kMaxPasswordBytes is refused.
util::Result<std::string> HashPassword(std::string_view password);

// True when password matches the bcrypt hash; a malformed hash never matches.
util::Result<bool> ComparePassword(std::string_view hash, std::string_view password);

}  // namespace config
