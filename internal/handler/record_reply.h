#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/contract/response.h"
#include "internal/http/http_types.h"
#include "internal/util/result.h"

namespace handler {

// Writes the record kind of answers, contract::ErrorResponse and
// contract::SuccessResponse bodies (the envelope goes through
// handler::HandleResponse), for one handler method, whose label names the writer
// of the answer and starts its log lines ("<label> -> <text>").
class RecordReply {
 public:
  RecordReply(http::Response& response, std::string label)
      : response_(response), label_(std::move(label)) {}

  const std::string& label() const { return label_; }

  // Any record as it is.
  void Json(int status, const contract::Json& body) const;
  // A SuccessResponse; without data the body has no "data" key.
  void Success(int status, std::string message,
               std::optional<contract::Json> data = std::nullopt) const;
  // An ErrorResponse whose code repeats the status; empty details are left out.
  void Error(int status, std::string error, std::string message = {},
             contract::Json details = contract::Json::object()) const;
  // An ErrorResponse whose code stays 0, as the printer-setting answers carry.
  void ErrorWithoutCode(int status, std::string error, std::string message) const;

  void LogError(std::string_view text) const;
  // With the error's text as the field "error".
  void LogError(std::string_view text, const util::Error& error) const;
  void LogInfo(std::string_view text) const;

 private:
  std::string Line(std::string_view text) const;

  http::Response& response_;
  std::string label_;
};

}  // namespace handler
