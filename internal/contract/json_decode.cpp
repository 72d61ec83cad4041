#include "internal/contract/json_decode.h"

namespace contract {

util::Result<Json> ParseObject(std::string_view body) {
  Json parsed;
  try {
    parsed = Json::parse(body);
  } catch (const Json::parse_error& e) {
    return util::Error(e.what());
  }
  if (!parsed.is_object()) return util::Error("request body is not a JSON object");
  return parsed;
}

const Json* FieldDecoder::Find(std::string_view key) const {
  const auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

void FieldDecoder::Fail(std::string_view key, std::string_view expected) {
  if (!status_.ok()) return;
  status_ = util::Error("field \"" + std::string(key) + "\" must be " + std::string(expected));
}

const std::string* FieldDecoder::FindText(std::string_view key) {
  const Json* value = Find(key);
  if (value == nullptr) return nullptr;
  if (!value->is_string()) {
    Fail(key, "a string");
    return nullptr;
  }
  return &value->get_ref<const std::string&>();
}

std::optional<util::Uuid> FieldDecoder::FindUuid(std::string_view key) {
  const Json* value = Find(key);
  if (value == nullptr) return std::nullopt;
  std::optional<util::Uuid> id;
  if (value->is_string()) id = util::Uuid::Parse(value->get_ref<const std::string&>());
  if (!id.has_value()) Fail(key, "a UUID");
  return id;
}

void FieldDecoder::Text(std::string_view key, std::string& out) {
  if (const std::string* text = FindText(key)) out = *text;
}

void FieldDecoder::Text(std::string_view key, std::optional<std::string>& out) {
  if (const std::string* text = FindText(key)) out = *text;
}

void FieldDecoder::Bool(std::string_view key, std::optional<bool>& out) {
  const Json* value = Find(key);
  if (value == nullptr) return;
  if (!value->is_boolean()) return Fail(key, "a boolean");
  out = value->get<bool>();
}

void FieldDecoder::Uuid(std::string_view key, util::Uuid& out) {
  if (const std::optional<util::Uuid> id = FindUuid(key)) out = *id;
}

void FieldDecoder::Uuid(std::string_view key, std::optional<util::Uuid>& out) {
  if (const std::optional<util::Uuid> id = FindUuid(key)) out = *id;
}

void FieldDecoder::NullableUuid(std::string_view key,
                                std::optional<std::optional<util::Uuid>>& out) {
  if (!object_.contains(key)) return;
  if (Find(key) == nullptr) {
    out.emplace(std::nullopt);
  } else if (const std::optional<util::Uuid> id = FindUuid(key)) {
    out.emplace(*id);
  }
}

void FieldDecoder::Object(std::string_view key, std::optional<Json>& out) {
  const Json* value = Find(key);
  if (value == nullptr) return;
  if (!value->is_object()) return Fail(key, "an object");
  out = *value;
}

}  // namespace contract
