/*
 * Writes JSON straight into the caller's string, without building a tree first. Two flags carry
 * the punctuation: after_value_ says that a comma is due, after_key_ that a key has just been
 * written and its value follows. Each value method calls Separate first and sets after_value_
 * last. The writer doesn't check nesting, so the caller must pair each Begin with its End and
 * write a key before each value in an object.
 */
#include "internal/util/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>

namespace util {
namespace {

// Printable ASCII other than the quote and the backslash is written as it is;
// anything else goes through the tree's own escaping.
constexpr std::array<bool, 256> kWrittenAsIs = [] {
  std::array<bool, 256> as_is{};
  for (int byte = 0x20; byte <= 0x7e; ++byte) as_is[byte] = byte != '"' && byte != '\\';
  return as_is;
}();

bool NeedsEscaping(std::string_view text) {
  for (const char c : text) {
    // The cast matters: where char is signed, bytes from 0x80 up would give a negative index.
    if (!kWrittenAsIs[static_cast<unsigned char>(c)]) return true;
  }
  return false;
}

}  // namespace

JsonWriter::JsonWriter(std::string& out) : out_(out) {}

JsonWriter::~JsonWriter() = default;

// For {"a":1,"b":2}: "a" gets no comma as the object has just begun, 1 gets none as it follows a
// key, and "b" gets one as it follows the value 1.
void JsonWriter::Separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (after_value_) out_ += ',';
}

JsonWriter::Serializer& JsonWriter::Nested() {
  // Created on first need, since plain texts and numbers do without it. It appends to the same
  // string, so its output lands in place, and it replaces invalid UTF-8 instead of throwing.
  if (!nested_) {
    nested_ = std::make_unique<Serializer>(nlohmann::detail::output_adapter<char>(out_), ' ',
                                           nlohmann::ordered_json::error_handler_t::replace);
  }
  return *nested_;
}

void JsonWriter::BeginObject() {
  Separate();
  out_ += '{';
  after_value_ = false;
}

void JsonWriter::EndObject() {
  out_ += '}';
  // The closed object is itself a value of whatever encloses it, so a following sibling gets its
  // comma even if the object was empty.
  after_value_ = true;
}

void JsonWriter::BeginArray() {
  Separate();
  out_ += '[';
  after_value_ = false;
}

void JsonWriter::EndArray() {
  out_ += ']';
  after_value_ = true;
}

void JsonWriter::Key(std::string_view key) {
  // String adds the comma and the escaping, and leaves after_value_ set; after_key_ then keeps the
  // key's own value from getting a comma.
  String(key);
  out_ += ':';
  after_key_ = true;
}

void JsonWriter::String(std::string_view text) {
  Separate();
  if (NeedsEscaping(text)) {
    // The serializer writes the surrounding quotes too. Its flags ask for compact output with
    // non-ASCII characters left unescaped.
    Nested().dump(nlohmann::ordered_json(text), false, false, 0);
  } else {
    out_ += '"';
    out_ += text;
    out_ += '"';
  }
  after_value_ = true;
}

void JsonWriter::StringOrNull(const std::optional<std::string>& text) {
  if (text.has_value()) {
    String(*text);
  } else {
    Null();
  }
}

void JsonWriter::Null() {
  Separate();
  out_ += "null";
  after_value_ = true;
}

void JsonWriter::Bool(bool value) {
  Separate();
  out_ += value ? "true" : "false";
  after_value_ = true;
}

void JsonWriter::Int(std::int64_t value) {
  Separate();
  // Ample: the longest 64-bit value, the minimum, takes 20 characters with its sign.
  std::array<char, 24> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  out_.append(digits.data(), static_cast<std::size_t>(written.ptr - digits.data()));
  after_value_ = true;
}

void JsonWriter::Double(double value) {
  // JSON has no NaN or infinity. This comes before Separate because Null calls it itself; a second
  // call would double the comma in an array.
  if (!std::isfinite(value)) return Null();
  Separate();
  std::array<char, 64> digits{};
  // The JSON library's own formatting, so a number reads the same here as when dumped from a tree.
  const char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
  out_.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
  after_value_ = true;
}

void JsonWriter::Value(const nlohmann::ordered_json& value) {
  Separate();
  Nested().dump(value, false, false, 0);
  after_value_ = true;
}

}  // namespace util
