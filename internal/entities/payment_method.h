#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/entities/json_columns.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// Payment method types, the exact texts stored in type.
inline constexpr std::string_view kPaymentMethodCash = "cash";
inline constexpr std::string_view kPaymentMethodCard = "card";
inline constexpr std::string_view kPaymentMethodDigitalWallet = "digital_wallet";
inline constexpr std::string_view kPaymentMethodQr = "qr";
inline constexpr std::string_view kPaymentMethodEdc = "edc";

// A row of "payment_methods": one way an organization takes money.
struct PaymentMethod {
  util::Uuid id;
  util::Uuid organization_id;
  std::string name;  // unique within the organization
  std::string type;  // one of the types above
  std::optional<std::string> processor;
  Metadata configuration = Metadata::object();  // empty on insert takes the column default
  bool is_active = true;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

}  // namespace entities
