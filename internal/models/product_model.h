#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "internal/models/list_page.h"
#include "internal/models/product_variant_model.h"
#include "internal/util/money.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace models {

// The organization is the scope the product is created in.
struct CreateProductRequest {
  util::Uuid category_id;
  std::optional<std::string> sku;
  std::string name;
  std::optional<std::string> description;
  util::Money price;
  util::Money cost;
  std::string business_type;
  std::optional<std::string> image_url;
  std::optional<std::string> printer_type;
  nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
  std::vector<CreateProductVariantRequest> variants;  // product_id is the new product's
};

// Every field optional: an absent field leaves the stored value unchanged.
struct UpdateProductRequest {
  std::optional<util::Uuid> category_id;
  std::optional<std::string> sku;
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<util::Money> price;
  std::optional<util::Money> cost;
  std::optional<std::string> image_url;
  std::optional<std::string> printer_type;
  std::optional<bool> is_active;
  // Merged key by key into the stored object.
  nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
};

// The products of the scope; the optional fields narrow the list.
struct ListProductsRequest {
  int page = 1;
  int limit = 10;
  std::optional<util::Uuid> category_id;
  std::optional<std::string> business_type;
  std::optional<bool> is_active;
  std::optional<std::string> search;  // part of the name, description or SKU, any letter case
  // Inclusive bounds in cents, the client's decimals taken inward (at least
  // 10.001 is at least 10.01): 10.001 must leave out a price of 10.00.
  std::optional<util::Money> price_min;
  std::optional<util::Money> price_max;
};

struct ProductResponse {
  util::Uuid id;
  util::Uuid organization_id;
  util::Uuid category_id;
  std::optional<std::string> sku;
  std::string name;
  std::optional<std::string> description;
  util::Money price;
  util::Money cost;
  std::string business_type;
  std::optional<std::string> image_url;
  std::string printer_type;
  std::optional<util::Uuid> unit_id;  // unit_id and has_ingredients are not shown on the wire
  bool has_ingredients = false;
  nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
  bool is_active = true;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
  std::vector<ProductVariantResponse> variants;
};

using ListProductsResponse = ListPage<ProductResponse>;

}  // namespace models
