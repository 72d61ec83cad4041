#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/util/json_writer.h"

namespace contract {

using Json = nlohmann::ordered_json;

// A text as JSON, null when absent.
inline Json TextOrNull(const std::optional<std::string>& text) {
  return text.has_value() ? Json(*text) : Json(nullptr);
}
inline Json TextOrNull(std::optional<std::string>&& text) {
  return text.has_value() ? Json(std::move(*text)) : Json(nullptr);
}

// One error of the envelope; its text form (for logs) is "code: entity: cause".
class ResponseError {
 public:
  ResponseError(std::string code, std::string entity, std::string cause)
      : code_(std::move(code)), entity_(std::move(entity)), cause_(std::move(cause)) {}

  const std::string& GetCode() const { return code_; }
  const std::string& GetEntity() const { return entity_; }
  const std::string& GetCause() const { return cause_; }
  std::string Error() const { return code_ + ": " + entity_ + ": " + cause_; }

  Json ToJson() const;

 private:
  std::string code_;
  std::string entity_;
  std::string cause_;
};

ResponseError NewResponseError(std::string code, std::string entity, std::string cause);

// The envelope of most answers: success, data, errors, all three always written.
class Response {
 public:
  static Response Success(Json data = nullptr);

  bool GetSuccess() const { return success_; }
  const Json& GetData() const { return data_; }
  const std::vector<ResponseError>& GetErrors() const { return errors_; }
  bool HasErrors() const { return !errors_.empty(); }

  Json ToJson() const&;
  // Moves the data into the document instead of copying it.
  Json ToJson() &&;

 private:
  friend Response BuildErrorResponse(std::vector<ResponseError> errors);
  bool success_ = false;
  Json data_ = nullptr;
  std::vector<ResponseError> errors_;
};

// A record that writes its own JSON text (the large answers), without a tree.
template <typename Record>
concept WritesJson = requires(const Record& record, util::JsonWriter& json) {
  record.WriteJson(json);
};

// The text of Response::Success(data), for data that writes itself.
template <WritesJson Record>
std::string SuccessText(const Record& data) {
  std::string out;
  util::JsonWriter json(out);
  json.BeginObject();
  json.Key("success");
  json.Bool(true);
  json.Key("data");
  data.WriteJson(json);
  json.Key("errors");
  json.Null();
  json.EndObject();
  return out;
}

// A list page that writes itself: its records under key, then the page figures.
template <WritesJson Record>
void WriteListPage(util::JsonWriter& json, std::string_view key, const std::vector<Record>& records,
                   std::int64_t total_count, int page, int limit, int total_pages) {
  json.BeginObject();
  json.Key(key);
  json.BeginArray();
  for (const Record& record : records) record.WriteJson(json);
  json.EndArray();
  json.Key("total_count");
  json.Int(total_count);
  json.Key("page");
  json.Int(page);
  json.Key("limit");
  json.Int(limit);
  json.Key("total_pages");
  json.Int(total_pages);
  json.EndObject();
}

Response BuildErrorResponse(std::vector<ResponseError> errors);
// A refused request: one error with entity "request".
Response BuildRequestErrorResponse(std::string code, std::string cause);
// A processor failure inside a service: one error with code "900".
Response BuildServiceErrorResponse(std::string entity, std::string cause);

// The smaller records of the authentication, user and printer-setting endpoints.
struct ErrorResponse {
  std::string error;
  std::string message;
  Json details = Json::object();  // left out of the JSON when empty
  int code = 0;

  Json ToJson() const;
};

struct SuccessResponse {
  std::string message;
  std::optional<Json> data;  // left out when absent

  Json ToJson() const;
};

}  // namespace contract
