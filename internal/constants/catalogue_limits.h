#pragma once

#include <cstddef>
#include <string>

namespace constants {

// The variants one product may have. A menu item has a handful (sizes,
// temperatures, portions); 200 is far above any of them and keeps what one
// product costs to read bounded: a product answers at most 200 variants, and
// a product list page (at most util::kMaxLimit = 100 products, variants
// loaded) at most 20,000. A variant answers about 250 bytes plus its name
// (at most 255) and its metadata, so a page of variants with little metadata
// stays under about 10 MB; metadata is bounded only by the 1 MiB body of the
// request that wrote it.
inline constexpr std::size_t kMaxVariantsPerProduct = 200;

// The refusal of a product created with more variants, or of a variant added
// to a product that already has them all.
inline std::string TooManyVariantsMessage() {
  return "a product has at most " + std::to_string(kMaxVariantsPerProduct) + " variants";
}

}  // namespace constants
