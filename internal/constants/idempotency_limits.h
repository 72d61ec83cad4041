#pragma once

#include <chrono>
#include <cstddef>

namespace constants {

// How long a retry with the same Idempotency-Key answers the first result.
inline constexpr std::chrono::hours kIdempotencyKeyLifetime{24};
// The longest key a client may send, in characters (its column's width).
inline constexpr std::size_t kMaxIdempotencyKeyLength = 255;
// The largest answer kept for retries (the column's check). The answers of
// the routes that take a key stay far below it: their bodies are at most
// 1 MiB and an order at most 500 lines.
inline constexpr std::size_t kMaxKeptAnswerBytes = 4 * 1024 * 1024;
// Expired keys removed per statement, so the sweep never holds many row
// locks or one long statement.
inline constexpr int kExpiredKeysPerSweep = 500;
// How often the sweep looks for expired keys.
inline constexpr std::chrono::minutes kExpiredKeysSweepPeriod{10};

}  // namespace constants
