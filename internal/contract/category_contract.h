#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/contract/response.h"
#include "internal/util/result.h"

namespace contract {

// business_type and metadata are read and checked only: every category is
// stored as a "restaurant" and keeps its own metadata keys.
struct CreateCategoryRequest {
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> business_type;
  std::optional<Json> metadata;

  static util::Result<CreateCategoryRequest> FromJson(std::string_view body);
};

// Every field optional: an absent field leaves the stored value unchanged.
struct UpdateCategoryRequest {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> business_type;
  std::optional<Json> metadata;

  static util::Result<UpdateCategoryRequest> FromJson(std::string_view body);
};

// Built by the handler from the query. Any organization the query names is
// ignored: the caller's is listed.
struct ListCategoriesRequest {
  int page = 1;
  int limit = 10;
  std::optional<std::string> search;
  std::optional<std::string> business_type;
};

struct CategoryResponse {
  std::string id;
  std::string organization_id;
  std::string name;
  std::optional<std::string> description;
  std::string business_type;
  std::string created_at;  // RFC 3339
  std::string updated_at;

  // metadata is always written as an empty object: no endpoint shows the stored keys.
  Json ToJson() const;
};

struct ListCategoriesResponse {
  std::vector<CategoryResponse> categories;
  std::int64_t total_count = 0;
  int page = 1;
  int limit = 10;
  int total_pages = 0;

  Json ToJson() const;
};

}  // namespace contract
