#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/contract/json_decode.h"
#include "internal/contract/response.h"
#include "internal/util/result.h"
#include "internal/util/uuid.h"

namespace contract {

// Also the element of "variants" in a product create body, where product_id
// is ignored; on the variant endpoint it comes from the path.
struct CreateProductVariantRequest {
  util::Uuid product_id;
  std::string name;
  std::optional<double> price_modifier;
  std::optional<double> cost;
  std::optional<Json> metadata;

  static util::Result<CreateProductVariantRequest> FromJson(std::string_view body);
  // Reads the keys of one variant object.
  static CreateProductVariantRequest Read(FieldDecoder& fields);
};

// Every key optional; an absent key leaves the stored field unchanged.
struct UpdateProductVariantRequest {
  std::optional<std::string> name;
  std::optional<double> price_modifier;
  std::optional<double> cost;
  std::optional<Json> metadata;

  static util::Result<UpdateProductVariantRequest> FromJson(std::string_view body);
};

struct ProductVariantResponse {
  std::string id;
  std::string product_id;
  std::string name;
  double price_modifier = 0;
  double cost = 0;
  Json metadata = Json::object();
  std::string created_at;  // RFC 3339
  std::string updated_at;

  void WriteJson(util::JsonWriter& json) const;
};

// The variants as a plain array (a product's "variants" too).
void WriteVariants(util::JsonWriter& json, const std::vector<ProductVariantResponse>& variants);

// A product's variants, answered as a plain array.
struct ProductVariantsResponse {
  std::vector<ProductVariantResponse> variants;

  void WriteJson(util::JsonWriter& json) const { WriteVariants(json, variants); }
};

}  // namespace contract
