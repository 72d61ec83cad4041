/*
 * Decodes the bodies for creating a user, updating one and changing a password, and writes users
 * as JSON. Each decoder parses the body, reads fields into a local request and returns it only if
 * the decoder's status is ok at the end. A user list writes each user through UserResponse and
 * adds its pagination.
 */
#include "internal/contract/user_contract.h"

#include "internal/contract/json_decode.h"

namespace contract {

util::Result<CreateUserRequest> CreateUserRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "CreateUserRequest");
  if (!object.ok()) return object.error();
  CreateUserRequest request;
  FieldDecoder fields(*object, "CreateUserRequest");
  fields.Uuid("organization_id", request.organization_id);
  fields.Uuid("outlet_id", request.outlet_id);
  fields.Text("name", request.name);
  fields.Text("email", request.email);
  fields.Text("password", request.password);
  fields.Text("role", request.role);
  fields.Object("permissions", request.permissions);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<UpdateUserRequest> UpdateUserRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdateUserRequest");
  if (!object.ok()) return object.error();
  // Neither password nor organization_id is read here, so an update request carries neither.
  UpdateUserRequest request;
  FieldDecoder fields(*object, "UpdateUserRequest");
  fields.Text("name", request.name);
  fields.Text("email", request.email);
  fields.Text("role", request.role);
  // Creation reads the same key with Uuid instead of NullableUuid, so a change to how one request
  // decodes its outlet does not carry over to the other.
  fields.NullableUuid("outlet_id", request.outlet_id);
  fields.Bool("is_active", request.is_active);
  fields.Object("permissions", request.permissions);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

// The two passwords are only decoded here; they are not compared with each other or with a stored
// one.
util::Result<ChangePasswordRequest> ChangePasswordRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "ChangePasswordRequest");
  if (!object.ok()) return object.error();
  ChangePasswordRequest request;
  FieldDecoder fields(*object, "ChangePasswordRequest");
  fields.Text("current_password", request.current_password);
  fields.Text("new_password", request.new_password);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

Json UserResponse::ToJson() const {
  return Json{{"id", id},
              {"organization_id", organization_id},
              {"outlet_id", outlet_id.has_value() ? Json(*outlet_id) : Json(nullptr)},
              {"name", name},
              {"email", email},
              {"role", role},
              {"permissions", permissions},
              {"is_active", is_active},
              {"created_at", created_at},
              {"updated_at", updated_at}};
}

Json ListUsersResponse::ToJson() const {
  Json list = Json::array();
  for (const UserResponse& user : users) list.push_back(user.ToJson());
  // Pagination is a nested object here, unlike the outlet, product and payment method lists, which
  // write their page numbers beside the items.
  return Json{{"users", std::move(list)}, {"pagination", pagination.ToJson()}};
}

}  // namespace contract
