#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "internal/models/list_page.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace models {

// The organization is the scope the method is created in.
struct CreatePaymentMethodRequest {
  std::string name;
  std::string type;
  std::optional<std::string> processor;
  nlohmann::ordered_json configuration = nlohmann::ordered_json::object();
  std::optional<bool> is_active;  // absent: active
};

// Every field optional: an absent field leaves the stored value unchanged.
struct UpdatePaymentMethodRequest {
  std::optional<std::string> name;
  std::optional<std::string> type;
  std::optional<std::string> processor;
  std::optional<nlohmann::ordered_json> configuration;  // replaces the stored object
  std::optional<bool> is_active;
};

// The payment methods of the scope; the optional fields narrow the list.
struct ListPaymentMethodsRequest {
  std::optional<std::string> type;
  std::optional<bool> is_active;
  std::optional<std::string> search;  // part of the name or processor, any letter case
  int page = 1;
  int limit = 10;
};

struct PaymentMethodResponse {
  util::Uuid id;
  util::Uuid organization_id;
  std::string name;
  std::string type;
  std::optional<std::string> processor;
  nlohmann::ordered_json configuration = nlohmann::ordered_json::object();
  bool is_active = true;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

using ListPaymentMethodsResponse = ListPage<PaymentMethodResponse>;

}  // namespace models
