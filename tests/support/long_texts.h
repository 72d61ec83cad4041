#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace testsupport {

// A valid e-mail address of the given length (at least 13 characters).
inline std::string EmailOfLength(std::size_t length) {
  const std::string domain = "@example.com";
  return std::string(length - domain.size(), 'a') + domain;
}

// The given number of two-byte characters: a text the database counts as
// characters long and as twice that in bytes.
inline std::string TwoByteText(std::size_t characters) {
  std::string text;
  for (std::size_t i = 0; i < characters; ++i) text += "\xc3\xa9";
  return text;
}

// A JSON object just over the 16 KiB the metadata objects may take.
inline nlohmann::ordered_json OversizedObject() { return {{"note", std::string(16 * 1024, 'x')}}; }

}  // namespace testsupport
