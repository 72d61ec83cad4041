#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace util {

// Writes a JSON document straight into a text, byte for byte as
// nlohmann::ordered_json's compact dump (invalid UTF-8 replaced) would write
// the same tree, without building the tree: a page of orders is thousands of
// nodes, each an allocation to make, walk and free.
//
//   JsonWriter json(out);
//   json.BeginObject();
//   json.Key("id");
//   json.String(id);
//   json.EndObject();
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out);
  ~JsonWriter();
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view key);

  void String(std::string_view text);
  void StringOrNull(const std::optional<std::string>& text);
  void Null();
  void Bool(bool value);
  void Int(std::int64_t value);
  void Double(double value);  // null when not finite, as the tree writes it
  void Value(const nlohmann::ordered_json& value);

 private:
  using Serializer = nlohmann::detail::serializer<nlohmann::ordered_json>;

  // Before a value or key: the comma that separates it from the one before.
  void Separate();
  Serializer& Nested();  // made on first use: most answers need none

  std::string& out_;
  bool after_value_ = false;  // a value ended: the next key or element needs a comma
  bool after_key_ = false;    // a key was written: its value needs no comma
  std::unique_ptr<Serializer> nested_;
};

}  // namespace util
