#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace testsupport {

// The failed envelope with one error, as the server writes it.
inline nlohmann::ordered_json ErrorEnvelope(const std::string& code, const std::string& entity,
                                            const std::string& cause) {
  return {{"success", false},
          {"data", nullptr},
          {"errors", {{{"code", code}, {"entity", entity}, {"cause", cause}}}}};
}

// The failed envelope of a request the handler refuses before any service runs.
inline nlohmann::ordered_json RequestError(const std::string& code, const std::string& cause) {
  return ErrorEnvelope(code, "request", cause);
}

// The successful envelope around data.
inline nlohmann::ordered_json Success(nlohmann::ordered_json data) {
  return {{"success", true}, {"data", std::move(data)}, {"errors", nullptr}};
}

}  // namespace testsupport
