#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/contract/product_variant_contract.h"
#include "internal/contract/response.h"
#include "internal/util/result.h"
#include "internal/util/uuid.h"

namespace contract {

// initial_stock, reorder_level and create_inventory are read (a value of the
// wrong type refuses the body) but go no further: stock rows are made by the
// stock endpoints.
struct CreateProductRequest {
  util::Uuid category_id;
  std::optional<std::string> sku;
  std::string name;
  std::optional<std::string> description;
  std::optional<double> price;  // absent counts as 0
  std::optional<double> cost;
  std::optional<std::string> business_type;
  std::optional<std::string> image_url;
  std::optional<std::string> printer_type;
  std::optional<Json> metadata;
  std::optional<bool> is_active;  // a new product is always active
  std::vector<CreateProductVariantRequest> variants;
  std::optional<std::int64_t> initial_stock;
  std::optional<std::int64_t> reorder_level;
  std::optional<bool> create_inventory;

  static util::Result<CreateProductRequest> FromJson(std::string_view body);
};

// Every key optional; an absent key leaves the stored field unchanged.
// business_type and reorder_level are read but change nothing.
struct UpdateProductRequest {
  std::optional<util::Uuid> category_id;
  std::optional<std::string> sku;
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<double> price;
  std::optional<double> cost;
  std::optional<std::string> business_type;
  std::optional<std::string> image_url;
  std::optional<std::string> printer_type;
  std::optional<Json> metadata;
  std::optional<bool> is_active;
  std::optional<std::int64_t> reorder_level;

  static util::Result<UpdateProductRequest> FromJson(std::string_view body);
};

// Built by the handler from the query; a value that does not parse is left
// absent. Any organization the query names is ignored: the caller's is listed.
struct ListProductsRequest {
  int page = 1;
  int limit = 10;
  std::optional<std::string> search;
  std::optional<std::string> business_type;
  std::optional<util::Uuid> category_id;
  std::optional<bool> is_active;
  std::optional<double> min_price;
  std::optional<double> max_price;
};

struct ProductResponse {
  std::string id;
  std::string organization_id;
  std::string category_id;
  std::optional<std::string> sku;  // null when none is stored
  std::string name;
  std::optional<std::string> description;
  double price = 0;
  double cost = 0;
  std::string business_type;
  std::optional<std::string> image_url;
  std::string printer_type;
  Json metadata = Json::object();
  bool is_active = true;
  std::string created_at;  // RFC 3339
  std::string updated_at;
  std::vector<ProductVariantResponse> variants;  // the key is left out when empty

  void WriteJson(util::JsonWriter& json) const;
};

struct ListProductsResponse {
  std::vector<ProductResponse> products;
  std::int64_t total_count = 0;
  int page = 1;
  int limit = 10;
  int total_pages = 0;

  void WriteJson(util::JsonWriter& json) const;
};

}  // namespace contract
