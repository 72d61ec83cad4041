#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "internal/models/list_page.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace models {

// Texts as the validator left them: trimmed, the e-mail in lower case.
struct CreateCustomerRequest {
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
};

// An absent field leaves the stored value unchanged.
struct UpdateCustomerRequest {
  std::optional<std::string> name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
  std::optional<bool> is_active;
};

// One page of the organization's customers. sort_by is empty or one of
// "name", "email", "created_at", "updated_at"; sort_order empty, "asc" or "desc".
struct ListCustomersQuery {
  int page = 1;
  int limit = 10;
  std::string search;  // empty narrows nothing
  std::optional<bool> is_active;
  std::optional<bool> is_default;
  std::string sort_by;
  std::string sort_order;
};

struct CustomerResponse {
  util::Uuid id;
  util::Uuid organization_id;
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
  bool is_default = false;
  bool is_active = true;
  nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

using PaginatedCustomers = ListPage<CustomerResponse>;

}  // namespace models
