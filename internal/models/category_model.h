#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "internal/models/list_page.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace models {

// The image URL and sort order live in the row's metadata; the API never sets
// the image URL and always files a new category with sort order 0. The
// organization is the scope the category is created in.
struct CreateCategoryRequest {
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> image_url;
  std::int64_t sort_order = 0;
};

// Every field optional: an absent field leaves the stored value unchanged.
struct UpdateCategoryRequest {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> image_url;
  std::optional<std::int64_t> sort_order;
};

struct CategoryResponse {
  util::Uuid id;
  util::Uuid organization_id;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> image_url;
  std::int64_t sort_order = 0;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

// The categories of the scope; the optional fields narrow the list.
struct ListCategoriesRequest {
  int page = 1;
  int limit = 10;
  std::optional<std::string> search;  // a pattern within the name or the description
  std::optional<std::string> business_type;
};

using ListCategoriesResponse = ListPage<CategoryResponse>;

}  // namespace models
