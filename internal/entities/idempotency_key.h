#pragma once

#include <string>

namespace entities {

// A kept answer of a request sent with an Idempotency-Key.
struct IdempotencyKey {
  std::string request_hash;  // SHA-256 of the request, hex
  int status = 0;            // 0 until the answer is kept
  std::string content_type;
  std::string body;
};

}  // namespace entities
