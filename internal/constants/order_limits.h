#pragma once

#include <cstddef>
#include <string>

namespace constants {

// The lines one order may hold. A till ticket has tens of lines; a banquet a
// few hundred at most. 500 is far above that and keeps what one order costs to
// read bounded: a line answers about 400 bytes plus its notes (at most 500
// characters), modifiers and metadata (each at most validator::kMaxMetadataBytes),
// so the worst list page (util::kMaxLimit = 100 orders at this cap) is bounded
// too (bench/orders-worst-page.sh measures it).
inline constexpr std::size_t kMaxLinesPerOrder = 500;

// The JSON text an order's metadata may reach through add-items merging key
// after key: the bound of one request's metadata object
// (validator::kMaxMetadataBytes, which the order validator checks is the
// same), so repeated merges cannot grow an order past what one request writes.
inline constexpr std::size_t kMaxOrderMetadataBytes = 16 * 1024;

inline std::string OrderMetadataTooLargeMessage() {
  return "order metadata must be at most " + std::to_string(kMaxOrderMetadataBytes) +
         " bytes of JSON";
}

// The refusal of lines that would take an order past kMaxLinesPerOrder.
inline std::string TooManyLinesMessage() {
  return "an order has at most " + std::to_string(kMaxLinesPerOrder) + " lines";
}

}  // namespace constants
