#pragma once

#include <cstddef>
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

// The first max_characters UTF-8 characters of text (all of it when shorter),
// never cutting one in two: what a varchar(max_characters) column keeps.
inline std::string_view CharacterPrefix(std::string_view text, std::size_t max_characters) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool starts_character = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    if (starts_character && characters++ == max_characters) return text.substr(0, at);
  }
  return text;
}

}  // namespace util
