/*
 * Defines the interface through which an answer is written as a message envelope, and its one
 * implementation here. Callers can hold a Transformer and stay independent of the JSON layout. The
 * caller picks the status, and the answer goes into the response passed in.
 */
#pragma once

#include <optional>
#include <string>

#include "internal/contract/response.h"
#include "internal/http/http_types.h"
#include "internal/util/result.h"

namespace transformer {

// The message envelope of the file endpoints: success, message, and data or error.
class Transformer {
 public:
  // Virtual, so an implementation can be deleted through a Transformer pointer.
  virtual ~Transformer() = default;
  virtual void Success(http::Response& response, int status, const std::string& message,
                       const contract::Json& data) const = 0;
  virtual void Error(http::Response& response, int status, const std::string& message,
                     const std::optional<util::Error>& error) const = 0;
};

class ResponseTransformer final : public Transformer {
 public:
  void Success(http::Response& response, int status, const std::string& message,
               const contract::Json& data) const override;
  void Error(http::Response& response, int status, const std::string& message,
             const std::optional<util::Error>& error) const override;
};

}  // namespace transformer
