#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/contract/response.h"
#include "internal/util/result.h"
#include "internal/util/uuid.h"

namespace contract {

// organization_id must be sent, though the caller's organization is the one
// stored; an absent id reads as the all-zero UUID, which the validator refuses.
struct CreatePaymentMethodRequest {
  util::Uuid organization_id;
  std::string name;
  std::string type;
  std::optional<std::string> processor;
  std::optional<Json> configuration;
  std::optional<bool> is_active;  // a method is active unless told otherwise

  static util::Result<CreatePaymentMethodRequest> FromJson(std::string_view body);
};

// An absent field leaves the stored value unchanged; configuration replaces
// the whole stored object.
struct UpdatePaymentMethodRequest {
  std::optional<std::string> name;
  std::optional<std::string> type;
  std::optional<std::string> processor;
  std::optional<Json> configuration;
  std::optional<bool> is_active;

  static util::Result<UpdatePaymentMethodRequest> FromJson(std::string_view body);
};

// Built by the handler from the query; a flag that is not one is left absent.
// Any organization the query names is ignored: the caller's is listed.
struct ListPaymentMethodsRequest {
  std::optional<std::string> type;
  std::optional<bool> is_active;
  std::optional<std::string> search;  // absent when empty
  int page = 1;
  int limit = 10;
};

struct PaymentMethodResponse {
  std::string id;
  std::string organization_id;
  std::string name;
  std::string type;
  std::optional<std::string> processor;  // the key is left out when absent
  Json configuration = Json::object();   // the key is left out when empty
  bool is_active = true;
  std::string created_at;  // RFC 3339
  std::string updated_at;

  Json ToJson() const;
};

// The methods as a plain array.
Json ToJson(const std::vector<PaymentMethodResponse>& methods);

struct ListPaymentMethodsResponse {
  std::vector<PaymentMethodResponse> payment_methods;
  std::int64_t total_count = 0;
  int page = 1;
  int limit = 10;
  int total_pages = 0;

  Json ToJson() const;
};

}  // namespace contract
