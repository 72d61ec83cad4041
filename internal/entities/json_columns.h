#pragma once

#include <nlohmann/json.hpp>

namespace entities {

// JSON columns, stored as jsonb. Reading SQL NULL gives the empty value
// (db::Row::JsonObject / JsonArray); writing encodes the JSON text (db::PJson).
using Metadata = nlohmann::ordered_json;     // an object with text keys
using Permissions = nlohmann::ordered_json;  // an object with text keys
using Modifiers = nlohmann::ordered_json;    // an array of objects

// Adds or overwrites the keys of changes in stored and removes none; a stored
// value that is not an object starts empty.
inline void MergeMetadata(Metadata& stored, const Metadata& changes) {
  if (!stored.is_object()) stored = Metadata::object();
  for (const auto& [key, value] : changes.items()) stored[key] = value;
}

}  // namespace entities
