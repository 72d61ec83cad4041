#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "internal/util/money.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace models {

struct CreateProductVariantRequest {
  util::Uuid product_id;
  std::string name;
  util::Money price_modifier;
  util::Money cost;
  std::optional<nlohmann::ordered_json> metadata;  // an object; none stores the empty object
};

// Every field optional: an absent field leaves the stored value unchanged.
struct UpdateProductVariantRequest {
  std::optional<std::string> name;
  std::optional<util::Money> price_modifier;
  std::optional<util::Money> cost;
  std::optional<nlohmann::ordered_json> metadata;  // merged key by key into the stored object
};

struct ProductVariantResponse {
  util::Uuid id;
  util::Uuid product_id;
  std::string name;
  util::Money price_modifier;
  util::Money cost;
  nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

}  // namespace models
