#pragma once

#include <string_view>

namespace util {

// The text without leading and trailing white space (space, tab, CR, LF, VT, FF).
inline std::string_view TrimSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Whether PostgreSQL takes text as a text value: valid UTF-8 (no overlong
// form, surrogate or code point beyond U+10FFFF) without a NUL character.
bool IsDatabaseText(std::string_view text);

}  // namespace util
