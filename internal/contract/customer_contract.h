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

// Decoded as sent; the validator checks the fields and trims them in place.
struct CreateCustomerRequest {
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;

  static util::Result<CreateCustomerRequest> FromJson(std::string_view body);
};

// An absent field leaves the stored value unchanged.
struct UpdateCustomerRequest {
  std::optional<std::string> name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
  std::optional<bool> is_active;

  static util::Result<UpdateCustomerRequest> FromJson(std::string_view body);
};

// An absent id reads as the all-zero UUID, which the validator refuses.
struct SetDefaultCustomerRequest {
  util::Uuid customer_id;

  static util::Result<SetDefaultCustomerRequest> FromJson(std::string_view body);
};

// Built by the handler from the query: page and limit keep their defaults
// unless sent as integers, a flag that is not one is absent, the texts are as
// sent (empty when absent).
struct ListCustomersRequest {
  int page = 1;
  int limit = 10;
  std::string search;
  std::optional<bool> is_active;
  std::optional<bool> is_default;
  std::string sort_by;
  std::string sort_order;
};

// The e-mail, phone and address are left out when absent.
struct CustomerResponse {
  std::string id;
  std::string organization_id;
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
  bool is_default = false;
  bool is_active = true;
  Json metadata = Json::object();
  std::string created_at;  // RFC 3339
  std::string updated_at;

  Json ToJson() const;
};

struct PaginatedCustomerResponse {
  std::vector<CustomerResponse> data;
  std::int64_t total_count = 0;
  int page = 1;
  int limit = 10;
  int total_pages = 0;

  Json ToJson() const;
};

}  // namespace contract
