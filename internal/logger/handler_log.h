#pragma once

#include <string>
#include <string_view>

#include "internal/logger/app_logger.h"

namespace logger {

// A handler's failure line: "<method_name> -> <text>" at error level, with the
// error's text attached as the field "error".
inline void HandlerError(std::string_view method_name, std::string_view text, std::string error) {
  NonContext()
      .WithField("error", std::move(error))
      .Error(std::string(method_name) + " -> " + std::string(text));
}

}  // namespace logger
