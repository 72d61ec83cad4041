#pragma once

#include <string>
#include <string_view>

#include "internal/appcontext/context.h"
#include "internal/logger/app_logger.h"

namespace logger {

// The log fields of a request (every stored value except the role).
Fields LogFields(const appcontext::RequestContext& context);

// A logger whose entry carries the request's fields and "Method".
class ContextLogger {
 public:
  explicit ContextLogger(Entry entry) : entry_(std::move(entry)) {}

  void Errorf(const util::Error& error, std::string_view message) const {
    entry_.WithField("Error", error.message).Error(message);
  }
  void Infof(std::string_view message) const { entry_.Info(message); }

 private:
  Entry entry_;
};

ContextLogger NewContextLogger(const appcontext::RequestContext& context,
                               std::string_view method_name);

}  // namespace logger
