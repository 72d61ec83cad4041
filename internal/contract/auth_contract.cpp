/*
 * Decodes the sign-in body into a LoginRequest, or passes on the error of the parser or the field
 * decoder; whether the texts are empty isn't checked here.
 */
#include "internal/contract/auth_contract.h"

#include "internal/contract/json_decode.h"

namespace contract {

util::Result<LoginRequest> LoginRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "LoginRequest");
  if (!object.ok()) return object.error();
  LoginRequest request;
  FieldDecoder fields(*object, "LoginRequest");
  fields.Text("email", request.email);
  fields.Text("password", request.password);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

}  // namespace contract
