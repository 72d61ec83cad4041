#pragma once

#include <string>
#include <optional>

#include "internal/entities/json_columns.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

inline constexpr const char* kCategoryBusinessType = "restaurant";

// A row of "categories". The name is unique within the organization.
struct Category {
  util::Uuid id;
  util::Uuid organization_id;
  std::string name;
  std::optional<std::string> description;
  std::string business_type = kCategoryBusinessType;
  Metadata metadata = Metadata::object();  // keys "sort_order" and "image_url"
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

}  // namespace entities
