#include "internal/contract/json_body.h"

namespace contract {
namespace {

// The library prefixes its messages with "[json.exception.<id>] "; clients get the rest.
std::string DecoderMessage(const Json::exception& error) {
  const std::string_view text = error.what();
  const std::size_t end_of_prefix = text.find("] ");
  return std::string(end_of_prefix == std::string_view::npos ? text
                                                             : text.substr(end_of_prefix + 2));
}

}  // namespace

util::Result<JsonBody> JsonBody::Parse(std::string_view text, std::string record_name) {
  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::exception& error) {
    return util::Error(DecoderMessage(error));
  }
  // A typed decoder leaves every field of the record untouched for a null document.
  if (document.is_null()) document = Json::object();
  if (!document.is_object()) {
    return util::Error("cannot unmarshal " + std::string(document.type_name()) + " into " +
                       record_name);
  }
  return JsonBody(std::move(document), std::move(record_name));
}

const Json* JsonBody::Take(std::string_view key, bool (Json::*has_kind)() const noexcept,
                           std::string_view type_name) {
  if (!status_.ok()) return nullptr;
  const auto found = document_.find(key);
  if (found == document_.end() || found->is_null()) return nullptr;
  if (!((*found).*has_kind)()) {
    status_ =
        util::Error("cannot unmarshal " + std::string(found->type_name()) + " into field " +
                    record_name_ + "." + std::string(key) + " of type " + std::string(type_name));
    return nullptr;
  }
  return &*found;
}

JsonBody& JsonBody::Field(std::string_view key, std::string& out) {
  if (const Json* value = Take(key, &Json::is_string, "string")) out = value->get<std::string>();
  return *this;
}

JsonBody& JsonBody::Field(std::string_view key, std::optional<std::string>& out) {
  if (const Json* value = Take(key, &Json::is_string, "string")) out = value->get<std::string>();
  return *this;
}

JsonBody& JsonBody::Field(std::string_view key, std::optional<double>& out) {
  if (const Json* value = Take(key, &Json::is_number, "number")) out = value->get<double>();
  return *this;
}

JsonBody& JsonBody::Field(std::string_view key, std::optional<bool>& out) {
  if (const Json* value = Take(key, &Json::is_boolean, "boolean")) out = value->get<bool>();
  return *this;
}

}  // namespace contract
