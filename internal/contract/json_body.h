#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/contract/response.h"
#include "internal/util/result.h"

namespace contract {

// Reads a request body the way a typed JSON decoder fills a record: malformed
// JSON and a value of the wrong type fail, unknown keys are ignored, and an
// absent key (or null) leaves its field as it was. Field() calls remember the
// first mismatch; status() reports it.
class JsonBody {
 public:
  // record_name only labels the error texts, e.g. "UpdateOutletRequest".
  static util::Result<JsonBody> Parse(std::string_view text, std::string record_name);

  JsonBody& Field(std::string_view key, std::string& out);
  JsonBody& Field(std::string_view key, std::optional<std::string>& out);
  JsonBody& Field(std::string_view key, std::optional<double>& out);
  JsonBody& Field(std::string_view key, std::optional<bool>& out);

  const util::Status& status() const { return status_; }

 private:
  JsonBody(Json document, std::string record_name)
      : document_(std::move(document)), record_name_(std::move(record_name)) {}

  // The key's value when present, not null and of the expected kind; a value
  // of another kind records the mismatch. nullptr otherwise.
  const Json* Take(std::string_view key, bool (Json::*has_kind)() const noexcept,
                   std::string_view type_name);

  Json document_;
  std::string record_name_;
  util::Status status_;
};

}  // namespace contract
