/*
 * Turns a request body into a JSON object and reads typed fields out of it. ParseObject refuses
 * malformed, too deeply nested and non-object bodies before a decoder is built. The FieldDecoder
 * readers then look up one key per call, leave the target untouched when the key is absent, and
 * record a type error instead of returning it. Only the first error is kept and later reads still
 * run, so callers must check the status after their last read and before they use the result.
 */
#include "internal/contract/json_decode.h"

#include <algorithm>
#include <limits>

namespace contract {
namespace {

// The parser's message without its "[json.exception.parse_error.101] " tag.
std::string ParserMessage(const Json::exception& error) {
  std::string_view text = error.what();
  // A message that does not have this shape is returned whole.
  if (const std::size_t tag_end = text.find("] "); text.starts_with('[') && tag_end != text.npos) {
    text.remove_prefix(tag_end + 2);
  }
  return std::string(text);
}

// Copying or encoding a value recurses once per level of nesting, so a few
// hundred kilobytes of brackets would exhaust a thread's stack. No request
// record nests anywhere near this deep.
constexpr int kMaxNestingDepth = 100;

// Not derived from Json::exception, so ParseObject can catch it separately and give it a message
// of its own.
struct NestedTooDeep {};

// The parser reads a NUL byte as the end of the text, so a value followed by
// one parses. It is trailing data like any other text after the value, refused
// in the parser's words for a stray character.
std::string TrailingNulMessage(std::string_view body, std::size_t at) {
  const std::string_view before = body.substr(0, at);
  const std::size_t line_start = before.rfind('\n') + 1;  // 0 when on the first line
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  return "parse error at line " + std::to_string(line) + ", column " +
         std::to_string(at - line_start + 1) +
         ": syntax error while parsing value - invalid literal; last read: '<U+0000>'; expected "
         "end of input";
}

// PostgreSQL text and jsonb cannot hold U+0000, so a string with one (the
// escape \u0000) would fail only at the database.
bool HasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Any string of value, its object keys included; the parse bounds the depth.
bool HoldsNul(const Json& value) {
  if (value.is_string()) return HasNul(value.get_ref<const std::string&>());
  if (value.is_object()) {
    for (const auto& item : value.items()) {
      if (HasNul(item.key()) || HoldsNul(item.value())) return true;
    }
  }
  // Elements are checked by the same function, so a NUL in an object inside an array is found too.
  if (value.is_array()) return std::any_of(value.begin(), value.end(), HoldsNul);
  return false;
}

}  // namespace

util::Result<Json> ParseObject(std::string_view body, std::string_view record) {
  // The parser itself does not recurse; the callback stops it before a value
  // deeper than the limit is built.
  const auto refuse_deep_nesting = [](int depth, Json::parse_event_t /*event*/, Json& /*value*/) {
    // The outermost value arrives with depth 0. A hundred nested arrays therefore pass if the
    // innermost is empty, since it opens at depth 99, but a number inside it arrives at depth 100
    // and is refused.
    if (depth >= kMaxNestingDepth) throw NestedTooDeep{};  // depth counts the enclosing values
    return true;
  };
  Json document;
  try {
    document = Json::parse(body, refuse_deep_nesting);
  } catch (const Json::exception& error) {  // also out_of_range: a number beyond double
    return util::Error(ParserMessage(error));
  } catch (const NestedTooDeep&) {
    return util::Error("json: nesting deeper than " + std::to_string(kMaxNestingDepth) + " levels");
  }
  // This has to follow the parse. Once that has succeeded, a NUL can only stand after the complete
  // value: a raw one inside a string is an invalid control character, and one between tokens ends
  // the text too early.
  if (const std::size_t nul = body.find('\0'); nul != body.npos) {
    return util::Error(TrailingNulMessage(body, nul));
  }
  // With an empty object the field reads that follow find their keys absent.
  if (document.is_null()) return Json::object();
  if (!document.is_object()) {
    return util::Error("json: cannot unmarshal " + std::string(document.type_name()) + " into " +
                       std::string(record));
  }
  return document;
}

void FieldDecoder::Fail(std::string message) {
  // Later failures are dropped, so the client sees the first one in the order of the read calls,
  // not in the order of the body.
  if (status_.ok()) status_ = util::Error(std::move(message));
}

// Returns null for an absent key, a null member and a wrong type alike; only the last records an
// error. The pointer leads into the decoded object, so it must not outlive that object.
const Json* FieldDecoder::Take(std::string_view key, bool (Json::*is_kind)() const noexcept,
                               std::string_view type_name) {
  const auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return nullptr;
  if (!((*it).*is_kind)()) {
    Fail("json: cannot unmarshal " + std::string(it->type_name()) + " into field " +
         std::string(record_) + "." + std::string(key) + " of type " + std::string(type_name));
    return nullptr;
  }
  return &*it;
}

// Used for values that are kept as text or JSON. Objects calls plain Take instead, because its
// elements are read by decoders that make this check on their own fields.
const Json* FieldDecoder::TakeStored(std::string_view key, bool (Json::*is_kind)() const noexcept,
                                     std::string_view type_name) {
  const Json* value = Take(key, is_kind, type_name);
  if (value != nullptr && HoldsNul(*value)) {
    Fail("json: NUL character in field " + std::string(record_) + "." + std::string(key));
    return nullptr;
  }
  return value;
}

// An empty result means absent, null or invalid; only the status tells an invalid id from the
// others.
std::optional<util::Uuid> FieldDecoder::TakeUuid(std::string_view key) {
  const Json* value = Take(key, &Json::is_string, "uuid");
  if (value == nullptr) return std::nullopt;
  std::optional<util::Uuid> id = util::Uuid::Parse(value->get_ref<const std::string&>());
  if (!id.has_value()) {
    Fail("json: invalid UUID in field " + std::string(record_) + "." + std::string(key));
  }
  return id;
}

void FieldDecoder::Time(std::string_view key, std::optional<util::Timestamp>& out) {
  const Json* value = Take(key, &Json::is_string, "time.Time");
  if (value == nullptr) return;
  std::optional<util::Timestamp> time = util::ParseTimestamp(value->get_ref<const std::string&>());
  if (!time.has_value()) {
    Fail("json: invalid RFC 3339 time in field " + std::string(record_) + "." + std::string(key));
    return;
  }
  out = *time;
}

void FieldDecoder::Text(std::string_view key, std::string& out) {
  if (const Json* value = TakeStored(key, &Json::is_string, "string")) {
    out = value->get<std::string>();
  }
}

void FieldDecoder::Text(std::string_view key, std::optional<std::string>& out) {
  if (const Json* value = TakeStored(key, &Json::is_string, "string")) {
    out = value->get<std::string>();
  }
}

void FieldDecoder::Bool(std::string_view key, bool& out) {
  if (const Json* value = Take(key, &Json::is_boolean, "bool")) out = value->get<bool>();
}

void FieldDecoder::Bool(std::string_view key, std::optional<bool>& out) {
  if (const Json* value = Take(key, &Json::is_boolean, "bool")) out = value->get<bool>();
}

void FieldDecoder::Number(std::string_view key, double& out) {
  if (const Json* value = Take(key, &Json::is_number, "number")) out = value->get<double>();
}

void FieldDecoder::Number(std::string_view key, std::optional<double>& out) {
  if (const Json* value = Take(key, &Json::is_number, "number")) out = value->get<double>();
}

void FieldDecoder::Integer(std::string_view key, std::optional<std::int64_t>& out) {
  // Asks for any number first, so that a fraction reaches the test below and is reported with its
  // value, as in "number 2.5".
  const Json* value = Take(key, &Json::is_number, "int64");
  if (value == nullptr) return;
  // The parser keeps 1.0 and 1e3 as floating point, so they are refused as well.
  // 9223372036854775808 is held as unsigned and is one above the int64 maximum; converting it
  // would yield a negative number.
  if (!value->is_number_integer() ||
      (value->is_number_unsigned() &&
       value->get<std::uint64_t>() >
           static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
    Fail("json: cannot unmarshal number " + value->dump() + " into field " + std::string(record_) +
         "." + std::string(key) + " of type int64");
    return;
  }
  out = value->get<std::int64_t>();
}

void FieldDecoder::Uuid(std::string_view key, util::Uuid& out) {
  if (const std::optional<util::Uuid> id = TakeUuid(key)) out = *id;
}

void FieldDecoder::Uuid(std::string_view key, std::optional<util::Uuid>& out) {
  if (const std::optional<util::Uuid> id = TakeUuid(key)) out = *id;
}

void FieldDecoder::NullableUuid(std::string_view key,
                                std::optional<std::optional<util::Uuid>>& out) {
  // Looks the key up directly because Take treats null and absent alike, and here they differ:
  // absent leaves out empty, null sets it to hold an empty inner value.
  const auto it = object_.find(key);
  if (it == object_.end()) return;
  if (it->is_null()) {
    // Assigning std::nullopt would clear the outer optional and make a sent null look like an
    // absent key.
    out.emplace(std::nullopt);
  } else if (const std::optional<util::Uuid> id = TakeUuid(key)) {
    out.emplace(*id);
  }
}

void FieldDecoder::Object(std::string_view key, std::optional<Json>& out) {
  if (const Json* value = TakeStored(key, &Json::is_object, "object")) out = *value;
}

void FieldDecoder::ObjectList(std::string_view key, std::optional<Json>& out) {
  const Json* array = TakeStored(key, &Json::is_array, "array");
  if (array == nullptr) return;
  for (const Json& element : *array) {
    if (!element.is_null() && !element.is_object()) {
      Fail("json: cannot unmarshal " + std::string(element.type_name()) + " into field " +
           std::string(record_) + "." + std::string(key) + " of type object");
      return;
    }
  }
  // Copied only after the whole array has passed; null elements are kept as null.
  out = *array;
}

void FieldDecoder::Objects(std::string_view key,
                           const std::function<void(FieldDecoder&)>& read_element) {
  const Json* array = Take(key, &Json::is_array, "array");
  if (array == nullptr) return;
  // The path grows with each level, so an error inside an element names record, list key and
  // field, though not the element's position.
  const std::string element_record = std::string(record_) + "." + std::string(key);
  // Declared outside the loop so that it outlives the decoders built on it for null elements.
  const Json empty = Json::object();
  for (const Json& element : *array) {
    if (!element.is_null() && !element.is_object()) {
      Fail("json: cannot unmarshal " + std::string(element.type_name()) + " into field " +
           element_record + " of type object");
      return;
    }
    FieldDecoder fields(element.is_null() ? empty : element, element_record);
    read_element(fields);
    if (!fields.status().ok()) {
      // Each element has its own decoder, so its error must be carried over to this one. Elements
      // before it have already gone through read_element, which leaves the caller with a partial
      // result.
      Fail(fields.status().error().message);
      return;
    }
  }
}

}  // namespace contract
