/*
 * Turns JSON bodies into payment method requests, and payment method records into JSON trees. Each
 * FromJson parses the body, reads its keys through one FieldDecoder and checks that decoder's
 * status last. On the way out a page embeds the array, which embeds the records.
 */
#include "internal/contract/payment_method_contract.h"

#include "internal/contract/json_decode.h"

namespace contract {

util::Result<CreatePaymentMethodRequest> CreatePaymentMethodRequest::FromJson(
    std::string_view body) {
  util::Result<Json> object = ParseObject(body, "CreatePaymentMethodRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "CreatePaymentMethodRequest");
  CreatePaymentMethodRequest request;
  fields.Uuid("organization_id", request.organization_id);
  fields.Text("name", request.name);
  fields.Text("type", request.type);
  fields.Text("processor", request.processor);
  fields.Object("configuration", request.configuration);
  fields.Bool("is_active", request.is_active);
  // No read above is checked by itself, so this must come after the last one; without it a
  // half-filled request would be returned as a success.
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

util::Result<UpdatePaymentMethodRequest> UpdatePaymentMethodRequest::FromJson(
    std::string_view body) {
  util::Result<Json> object = ParseObject(body, "UpdatePaymentMethodRequest");
  if (!object.ok()) return object.error();
  FieldDecoder fields(*object, "UpdatePaymentMethodRequest");
  UpdatePaymentMethodRequest request;
  fields.Text("name", request.name);
  fields.Text("type", request.type);
  fields.Text("processor", request.processor);
  fields.Object("configuration", request.configuration);
  fields.Bool("is_active", request.is_active);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

Json PaymentMethodResponse::ToJson() const {
  Json method{{"id", id}, {"organization_id", organization_id}, {"name", name}, {"type", type}};
  if (processor.has_value()) method["processor"] = *processor;
  // empty() holds for null and [] as well as {}, so each of them drops the key, while a processor
  // of "" is still written because only its presence is tested.
  if (!configuration.empty()) method["configuration"] = configuration;
  method["is_active"] = is_active;
  method["created_at"] = created_at;
  method["updated_at"] = updated_at;
  return method;
}

Json ToJson(const std::vector<PaymentMethodResponse>& methods) {
  // Starting from an array makes an empty list come out as [] rather than null.
  Json items = Json::array();
  for (const PaymentMethodResponse& method : methods) items.push_back(method.ToJson());
  return items;
}

Json ListPaymentMethodsResponse::ToJson() const {
  // The qualifier is needed: inside this member a plain ToJson finds the member, which takes no
  // arguments, and hides the free function.
  return Json{{"payment_methods", contract::ToJson(payment_methods)},
              {"total_count", total_count},
              {"page", page},
              {"limit", limit},
              {"total_pages", total_pages}};
}

}  // namespace contract
