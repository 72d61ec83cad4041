#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/contract/response.h"
#include "internal/util/result.h"
#include "internal/util/uuid.h"

namespace contract {

// A request body must be exactly one JSON object.
util::Result<Json> ParseObject(std::string_view body);

// Reads the keys of a request object into typed fields, the way a typed JSON
// decoder does: unknown keys are ignored, an absent or null key leaves its
// field as it is, and a value of the wrong type fails the whole decode. Only
// the first failure is kept.
class FieldDecoder {
 public:
  explicit FieldDecoder(const Json& object) : object_(object) {}

  void Text(std::string_view key, std::string& out);
  void Text(std::string_view key, std::optional<std::string>& out);
  void Bool(std::string_view key, std::optional<bool>& out);
  void Uuid(std::string_view key, util::Uuid& out);
  void Uuid(std::string_view key, std::optional<util::Uuid>& out);
  // Here null is a value of its own: present and empty.
  void NullableUuid(std::string_view key, std::optional<std::optional<util::Uuid>>& out);
  void Object(std::string_view key, std::optional<Json>& out);

  const util::Status& status() const { return status_; }

 private:
  // The key's value when it is present and not null.
  const Json* Find(std::string_view key) const;
  // The key's value when present, not null and of the right type; else nullopt / nullptr.
  const std::string* FindText(std::string_view key);
  std::optional<util::Uuid> FindUuid(std::string_view key);
  void Fail(std::string_view key, std::string_view expected);

  const Json& object_;
  util::Status status_;
};

}  // namespace contract
