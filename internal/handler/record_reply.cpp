/*
 * Builds record bodies and writes them through Json, the single place that touches the response.
 * The response is held by reference, so it must outlive the RecordReply.
 */
#include "internal/handler/record_reply.h"

#include "internal/http/json_body.h"
#include "internal/logger/app_logger.h"

namespace handler {

void RecordReply::Json(int status, const contract::Json& body) const {
  http::WriteJson(response_, status, body, label_);
}

void RecordReply::Success(int status, std::string message,
                          std::optional<contract::Json> data) const {
  Json(status, contract::SuccessResponse{std::move(message), std::move(data)}.ToJson());
}

void RecordReply::Error(int status, std::string error, std::string message,
                        contract::Json details) const {
  // The status goes out twice, as the HTTP status and as the record's code.
  Json(status,
       contract::ErrorResponse{std::move(error), std::move(message), std::move(details), status}
           .ToJson());
}

void RecordReply::ErrorWithoutCode(int status, std::string error, std::string message) const {
  // Only the record's code is 0; the HTTP status is still the one given.
  Json(status,
       contract::ErrorResponse{std::move(error), std::move(message), contract::Json::object(), 0}
           .ToJson());
}

void RecordReply::LogError(std::string_view text) const { logger::NonContext().Error(Line(text)); }

void RecordReply::LogError(std::string_view text, const util::Error& error) const {
  logger::NonContext().WithError(error).Error(Line(text));
}

void RecordReply::LogInfo(std::string_view text) const { logger::NonContext().Info(Line(text)); }

std::string RecordReply::Line(std::string_view text) const {
  // Label "A::B" with text "failed" gives "A::B -> failed".
  return label_ + " -> " + std::string(text);
}

}  // namespace handler
