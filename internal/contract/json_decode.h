#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "internal/contract/response.h"
#include "internal/util/result.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace contract {

// Request bodies are read the way a typed JSON decoder fills a record:
// malformed JSON and a value of the wrong type fail, unknown keys are ignored,
// and an absent or null key leaves its field as it is. No field rule is
// applied here; only the validators check values. One exception: a text or
// object value holding U+0000, which the database cannot store, fails. The
// error texts are what clients see as the decoder's message; record names the
// target record in them.

// The body as one JSON object; the document null reads as an empty object.
// Text after the value fails, a NUL byte and what follows it included.
util::Result<Json> ParseObject(std::string_view body, std::string_view record);

// Reads the keys of a parsed object into typed fields, keeping the first failure.
class FieldDecoder {
 public:
  FieldDecoder(const Json& object, std::string_view record) : object_(object), record_(record) {}

  void Text(std::string_view key, std::string& out);
  void Text(std::string_view key, std::optional<std::string>& out);
  void Bool(std::string_view key, bool& out);
  void Bool(std::string_view key, std::optional<bool>& out);
  void Number(std::string_view key, double& out);
  void Number(std::string_view key, std::optional<double>& out);
  // A whole number; 1.5 or 1.0 is refused, as a decoder into an integer field would.
  void Integer(std::string_view key, std::optional<std::int64_t>& out);
  void Uuid(std::string_view key, util::Uuid& out);
  void Uuid(std::string_view key, std::optional<util::Uuid>& out);
  // Here null is a value of its own: present and empty.
  void NullableUuid(std::string_view key, std::optional<std::optional<util::Uuid>>& out);
  // A time in RFC 3339 text, read as util::ParseTimestamp reads it.
  void Time(std::string_view key, std::optional<util::Timestamp>& out);
  void Object(std::string_view key, std::optional<Json>& out);
  // An array whose elements are objects (or null), kept as JSON.
  void ObjectList(std::string_view key, std::optional<Json>& out);
  // An array of records: read_element fills one record from a decoder over
  // each element (a null element reads as an empty object); an element that
  // is not an object fails.
  void Objects(std::string_view key, const std::function<void(FieldDecoder&)>& read_element);

  const util::Status& status() const { return status_; }

 private:
  // The key's value when present, not null and accepted by is_kind; a value of
  // another kind records the failure. nullptr otherwise.
  const Json* Take(std::string_view key, bool (Json::*is_kind)() const noexcept,
                   std::string_view type_name);
  // Take for a value stored as text or jsonb: a NUL character in any of its
  // strings records the failure.
  const Json* TakeStored(std::string_view key, bool (Json::*is_kind)() const noexcept,
                         std::string_view type_name);
  std::optional<util::Uuid> TakeUuid(std::string_view key);
  void Fail(std::string message);

  const Json& object_;
  std::string_view record_;
  util::Status status_;
};

}  // namespace contract
