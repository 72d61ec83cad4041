#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace constants {

// The most JSON text one metadata object (of an order, an order line, a
// product, a variant, ...) may take, whether one request writes it or merges
// key after key add to it. Tills write a few keys; 16 KiB is far above that
// and keeps a page of 100 orders with their lines bounded.
inline constexpr std::size_t kMaxMetadataBytes = 16 * 1024;

// "<what> must be at most 16384 bytes of JSON".
inline std::string MetadataTooLargeMessage(std::string_view what) {
  return std::string(what) + " must be at most " + std::to_string(kMaxMetadataBytes) +
         " bytes of JSON";
}

}  // namespace constants
