#pragma once

#include <cstddef>
#include <string>

namespace constants {

// The lines one order may hold. A till ticket has tens of lines; a banquet a
// few hundred at most. 500 is far above that and keeps what one order costs to
// read bounded: a line answers about 450 bytes besides what the client wrote.
inline constexpr std::size_t kMaxLinesPerOrder = 500;

// What the client writes into all the lines of one order together: notes,
// modifiers and metadata, in bytes of their JSON text (as an answer writes
// them: a control character in notes takes six). Each alone is bounded (500
// characters, kMaxMetadataBytes), but 500 lines of them would make
// one order 16 MB and a list page (util::kMaxLimit = 100 orders) 1.6 GB. A
// ticket writes a few bytes per line; 256 KiB per order keeps the worst page
// near 50 MB (bench/orders_worst_page.sh measures it).
inline constexpr std::size_t kMaxLineTextBytesPerOrder = 256 * 1024;

inline std::string TooMuchLineTextMessage() {
  return "the lines of an order hold at most " + std::to_string(kMaxLineTextBytesPerOrder) +
         " bytes of notes, modifiers and metadata";
}

// The refusal of lines that would take an order past kMaxLinesPerOrder.
inline std::string TooManyLinesMessage() {
  return "an order has at most " + std::to_string(kMaxLinesPerOrder) + " lines";
}

}  // namespace constants
