/*
 * Decodes customer request bodies and writes customer answers as JSON. Each FromJson runs the body
 * through ParseObject and a FieldDecoder and returns the decoder's error in place of the request;
 * the values are decoded here but not judged. The paginated answer takes its items from
 * CustomerResponse::ToJson and puts them under "data".
 */
#include "internal/contract/customer_contract.h"

#include "internal/contract/json_decode.h"

namespace contract {

util::Result<CreateCustomerRequest> CreateCustomerRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "CreateCustomerRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "CreateCustomerRequest");
  CreateCustomerRequest request;
  fields.Text("name", request.name);
  fields.Text("email", request.email);
  fields.Text("phone", request.phone);
  fields.Text("address", request.address);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<UpdateCustomerRequest> UpdateCustomerRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdateCustomerRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "UpdateCustomerRequest");
  UpdateCustomerRequest request;
  fields.Text("name", request.name);
  fields.Text("email", request.email);
  fields.Text("phone", request.phone);
  fields.Text("address", request.address);
  // Read for updates only: the create request has no such field, so an is_active key in a create
  // body has no effect on the decoded request.
  fields.Bool("is_active", request.is_active);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<SetDefaultCustomerRequest> SetDefaultCustomerRequest::FromJson(std::string_view body) {
  util::Result<Json> object = ParseObject(body, "SetDefaultCustomerRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "SetDefaultCustomerRequest");
  SetDefaultCustomerRequest request;
  fields.Uuid("customer_id", request.customer_id);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

Json CustomerResponse::ToJson() const {
  Json out = Json{{"id", id}, {"organization_id", organization_id}, {"name", name}};
  // Absent contact fields get no key, so they are added one at a time and not in the initial list,
  // which would need a value for each. Presence decides, not content: an e-mail held as an empty
  // text is still written as "".
  if (email.has_value()) out["email"] = *email;
  if (phone.has_value()) out["phone"] = *phone;
  if (address.has_value()) out["address"] = *address;
  out["is_default"] = is_default;
  out["is_active"] = is_active;
  out["metadata"] = metadata;
  out["created_at"] = created_at;
  out["updated_at"] = updated_at;
  return out;
}

Json PaginatedCustomerResponse::ToJson() const {
  Json items = Json::array();
  // The order of data is kept, so any sorting has to be done before the answer is built.
  for (const CustomerResponse& customer : data) items.push_back(customer.ToJson());
  return Json{{"data", std::move(items)},
              {"total_count", total_count},
              {"page", page},
              {"limit", limit},
              {"total_pages", total_pages}};
}

}  // namespace contract
