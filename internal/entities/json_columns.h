#pragma once

#include <nlohmann/json.hpp>

namespace entities {

// JSON columns, stored as jsonb. Reading SQL NULL gives the empty value
// (db::Row::JsonObject / JsonArray); writing encodes the JSON text (db::PJson).
using Metadata = nlohmann::ordered_json;     // an object with text keys
using Permissions = nlohmann::ordered_json;  // an object with text keys
using Modifiers = nlohmann::ordered_json;    // an array of objects

}  // namespace entities
