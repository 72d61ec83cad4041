#include "internal/contract/auth_contract.h"

namespace contract {
namespace {

util::Status ReadText(const Json& object, const char* key, std::string& out) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return util::Ok();
  if (!it->is_string()) return util::Error(std::string("json: ") + key + " must be a string");
  out = it->get<std::string>();
  return util::Ok();
}

}  // namespace

util::Result<LoginRequest> LoginRequest::FromJson(std::string_view body) {
  const Json json = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return util::Error("invalid JSON object");
  LoginRequest request;
  if (util::Status read = ReadText(json, "email", request.email); !read.ok()) return read.error();
  if (util::Status read = ReadText(json, "password", request.password); !read.ok()) {
    return read.error();
  }
  return request;
}

}  // namespace contract
