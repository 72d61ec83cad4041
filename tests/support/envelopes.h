#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace testsupport {

// The failed envelope with one error, as the server writes it.
inline nlohmann::ordered_json ErrorEnvelope(const std::string& code, const std::string& entity,
                                            const std::string& cause) {
  return {{"success", false},
          {"data", nullptr},
          {"errors", {{{"code", code}, {"entity", entity}, {"cause", cause}}}}};
}

}  // namespace testsupport
