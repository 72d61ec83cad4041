/*
 * Converts products between the wire contract, where prices are doubles, and the models, where
 * they are util::Money. Create requests get defaults for what the client left out, while update
 * and list requests keep an absent price absent, since there it means something other than zero.
 * Variants are handed to the variant transformer in both directions. A page of products goes
 * through the vector conversion, which in turn calls the one for a single product.
 */
#include "internal/transformer/product_transformer.h"

#include "internal/entities/product.h"
#include "internal/transformer/product_variant_transformer.h"
#include "internal/util/decimal.h"

namespace transformer {
models::CreateProductRequest CreateProductRequestToModel(
    const contract::CreateProductRequest& request) {
  models::CreateProductRequest out;
  out.category_id = request.category_id;
  out.sku = request.sku;
  out.name = request.name;
  out.description = request.description;
  // A missing price or cost is stored as 0 here, unlike in an update, where it stays absent.
  out.price = util::Money::FromDouble(request.price.value_or(0));
  out.cost = util::Money::FromDouble(request.cost.value_or(0));
  // A type the client sends wins; the default applies only when the field is absent, so an empty
  // string that was sent is kept.
  out.business_type = request.business_type.value_or(entities::kProductBusinessType);
  out.image_url = request.image_url;
  out.printer_type = request.printer_type;
  // The model gets an empty object rather than a JSON null when no metadata was sent.
  out.metadata = request.metadata.value_or(contract::Json::object());
  // Variants keep the order of the request; a product without them ends up with an empty list.
  for (const contract::CreateProductVariantRequest& variant : request.variants) {
    out.variants.push_back(CreateProductVariantRequestToModel(variant));
  }
  return out;
}

models::UpdateProductRequest UpdateProductRequestToModel(
    const contract::UpdateProductRequest& request) {
  models::UpdateProductRequest out;
  out.category_id = request.category_id;
  out.sku = request.sku;
  out.name = request.name;
  out.description = request.description;
  // This conversion takes the optional itself, so a price that wasn't sent isn't mistaken for a
  // new price of 0.
  out.price = util::MoneyFromDouble(request.price);
  out.cost = util::MoneyFromDouble(request.cost);
  out.image_url = request.image_url;
  out.printer_type = request.printer_type;
  out.is_active = request.is_active;
  out.metadata = request.metadata.value_or(contract::Json::object());
  return out;
}

models::ListProductsRequest ListProductsRequestToModel(
    const contract::ListProductsRequest& request) {
  models::ListProductsRequest out;
  out.page = request.page;
  out.limit = request.limit;
  out.category_id = request.category_id;
  out.business_type = request.business_type;
  out.is_active = request.is_active;
  out.search = request.search;
  // The lower and the upper bound use different conversions, AtLeast and AtMost, because a double
  // can fall between two money units and each bound has its own side to respect. Don't merge them
  // into FromDouble. A bound that wasn't sent is left unset, so it isn't read as a limit of 0.
  if (request.min_price.has_value()) out.price_min = util::Money::AtLeast(*request.min_price);
  if (request.max_price.has_value()) out.price_max = util::Money::AtMost(*request.max_price);
  return out;
}

contract::ProductResponse ProductModelResponseToResponse(const models::ProductResponse& product) {
  contract::ProductResponse out;
  out.id = product.id.ToString();
  out.organization_id = product.organization_id.ToString();
  out.category_id = product.category_id.ToString();
  out.sku = product.sku;
  out.name = product.name;
  out.description = product.description;
  out.price = product.price.ToDouble();
  out.cost = product.cost.ToDouble();
  out.business_type = product.business_type;
  out.image_url = product.image_url;
  out.printer_type = product.printer_type;
  out.metadata = product.metadata;
  out.is_active = product.is_active;
  out.created_at = util::FormatRfc3339(product.created_at);
  out.updated_at = util::FormatRfc3339(product.updated_at);
  out.variants = ProductVariantsToResponses(product.variants);
  return out;
}

std::vector<contract::ProductResponse> ProductsToResponses(
    const std::vector<models::ProductResponse>& products) {
  std::vector<contract::ProductResponse> out;
  out.reserve(products.size());
  for (const models::ProductResponse& product : products) {
    out.push_back(ProductModelResponseToResponse(product));
  }
  return out;
}

contract::ListProductsResponse ListProductsResponseToResponse(
    const models::ListProductsResponse& list) {
  contract::ListProductsResponse out;
  out.products = ProductsToResponses(list.items);
  out.total_count = list.total;
  out.page = list.page;
  out.limit = list.limit;
  out.total_pages = list.total_pages;
  return out;
}

}  // namespace transformer
