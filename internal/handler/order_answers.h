#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/handler/failure_answers.h"
#include "internal/handler/reply.h"
#include "internal/util/uuid.h"
#include "internal/validator/validation_failure.h"

namespace handler::order_answers {

// The answers the order and payment endpoints share: one error whose entity
// is the operation ("OrderHandler::CreatePayment").
inline constexpr std::string_view kInvalidRequest = "invalid_request";

// Every failure of the service, a refusal by rule included, answers
// "internal_error" with the operation as entity and the error's text; the
// order endpoints log none of them.
constexpr OperationFailures ServiceFailures(std::string_view method) {
  const FailureAnswer internal_error{.code = "internal_error", .entity = method};
  return {.failed = internal_error, .refused = internal_error};
}

inline void Fail(http::Response& response, const http::Request& request, std::string_view code,
                 std::string_view method, std::string cause) {
  AnswerError(response, request, std::string(code), std::string(method), std::move(cause), method);
}

inline void Refuse(http::Response& response, const http::Request& request, std::string_view method,
                   const validator::Check& check) {
  Fail(response, request, check->code, method, check->message);
}

// The path id, or nullopt after answering "invalid_id" with the parser's message.
inline std::optional<util::Uuid> PathID(const http::Request& request, http::Response& response,
                                        std::string_view method) {
  const std::string text = request.Param("id");
  std::optional<util::Uuid> id = util::Uuid::Parse(text);
  if (!id.has_value())
    Fail(response, request, "invalid_id", method, util::Uuid::ParseFailure(text));
  return id;
}

}  // namespace handler::order_answers
