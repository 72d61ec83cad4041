#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace util {

// A UUID as 16 bytes; the all-zero value means "absent".
class Uuid {
 public:
  Uuid() = default;

  // A fresh random (version 4) UUID.
  static Uuid NewV4();
  // Accepts the 36-character canonical text (either letter case) only.
  static std::optional<Uuid> Parse(std::string_view text);
  // Why Parse refused text: "invalid UUID length: <n>" or "invalid UUID format".
  static std::string ParseFailure(std::string_view text);
  // The parsed value, or the all-zero UUID for anything unparsable.
  static Uuid ParseOrNil(std::string_view text);

  bool IsNil() const;
  std::string ToString() const;  // canonical lower-case text

  friend bool operator==(const Uuid&, const Uuid&) = default;
  friend auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

// The canonical text of an id when there is one.
inline std::optional<std::string> ToOptionalString(const std::optional<Uuid>& id) {
  if (!id.has_value()) return std::nullopt;
  return id->ToString();
}

}  // namespace util
