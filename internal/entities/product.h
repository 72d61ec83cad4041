#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/entities/category.h"
#include "internal/entities/json_columns.h"
#include "internal/entities/product_variant.h"
#include "internal/util/money.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

inline constexpr const char* kProductBusinessType = "restaurant";
inline constexpr const char* kProductPrinterType = "kitchen";

// A row of "products". The name, and the SKU when not empty, are unique within
// the organization. Money columns are util::Money.
struct Product {
  util::Uuid id;
  util::Uuid organization_id;
  util::Uuid category_id;
  std::optional<std::string> sku;
  std::string name;
  std::optional<std::string> description;
  util::Money price;
  util::Money cost;           // 0 on insert takes the column default, 0.00
  std::string business_type;  // "" on insert takes the column default, "restaurant"
  std::optional<std::string> image_url;
  std::string printer_type;  // "" on insert takes the column default, "kitchen"
  std::optional<util::Uuid> unit_id;
  bool has_ingredients = false;
  Metadata metadata = Metadata::object();  // empty on insert takes the column default
  bool is_active = true;                   // false on insert takes the column default, true
  util::Timestamp created_at{};
  util::Timestamp updated_at{};

  // Relations, filled only by the reads that say so.
  std::optional<Category> category;
  std::vector<ProductVariant> variants;  // by created_at, then id
};

}  // namespace entities
