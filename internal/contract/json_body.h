#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/contract/response.h"
#include "internal/util/result.h"

namespace contract {

// Request bodies are read the way a typed decoder reads them into a record:
// unknown keys are ignored, absent and null members stay absent, a member of
// the wrong JSON type fails, and no field rule is applied. The error texts
// are what clients see as the decoder's message.

// One JSON document that is an object (or null, which sets nothing) for the
// record named `record`.
util::Result<Json> ParseJsonObjectBody(std::string_view body, std::string_view record);

// A text member of a decoded body.
util::Result<std::optional<std::string>> OptionalTextMember(const Json& body,
                                                            std::string_view record,
                                                            std::string_view key);

}  // namespace contract
