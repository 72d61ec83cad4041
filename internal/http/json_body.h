#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "internal/http/http_types.h"

namespace http {

// Writes a JSON document as the answer with the given status; writer names
// the code that answered (for the access log).
void WriteJson(Response& response, int status, const nlohmann::ordered_json& document,
               std::string_view writer);
// The same with a document already written as text.
void WriteJsonText(Response& response, int status, std::string document, std::string_view writer);

}  // namespace http
