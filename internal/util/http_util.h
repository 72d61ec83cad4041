#pragma once

#include <string_view>

#include "internal/contract/response.h"
#include "internal/http/http_types.h"

namespace util {

// Writes a JSON document with the given status.
void WriteJson(http::Response& response, int status, const contract::Json& document,
               std::string_view method_name);

// Status 200 for a successful envelope, else the status of the first error's code.
void HandleResponse(http::Response& response, const http::Request& request,
                    const contract::Response& envelope, std::string_view method_name);
void WriteResponse(http::Response& response, const http::Request& request,
                   const contract::Response& envelope, int status, std::string_view method_name);

}  // namespace util
