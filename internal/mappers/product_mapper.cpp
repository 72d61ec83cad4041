/*
 * Copies product data between requests, the stored row and the response, one field at a time.
 * Creation starts from a default-built row, so the id, organization and timestamps it does not
 * assign stay at their defaults until something else sets them. The update changes a row in place
 * and touches only what the request carries. None of the three has a way to report bad input.
 */
#include "internal/mappers/product_mapper.h"

#include "internal/mappers/product_variant_mapper.h"

namespace mappers {

entities::Product CreateProductRequestToEntity(const models::CreateProductRequest& request) {
  entities::Product product;
  product.category_id = request.category_id;
  product.sku = request.sku;
  product.name = request.name;
  product.description = request.description;
  product.price = request.price;
  // A cost of -5 is not greater than the default amount, so the default is stored instead.
  product.cost = request.cost > util::Money() ? request.cost : util::Money();
  product.business_type =
      request.business_type.empty() ? entities::kProductBusinessType : request.business_type;
  product.image_url = request.image_url;
  // An absent printer type and an empty one both become empty here, so the default on the next
  // line covers the two.
  product.printer_type = request.printer_type.value_or("");
  if (product.printer_type.empty()) product.printer_type = entities::kProductPrinterType;
  product.metadata = request.metadata;
  product.is_active = true;  // whatever the request says; no endpoint sets unit or ingredients
  return product;
}

models::ProductResponse ProductEntityToResponse(const entities::Product& product) {
  models::ProductResponse out;
  out.id = product.id;
  out.organization_id = product.organization_id;
  out.category_id = product.category_id;
  out.sku = product.sku;
  out.name = product.name;
  out.description = product.description;
  out.price = product.price;
  out.cost = product.cost;
  out.business_type = product.business_type;
  out.image_url = product.image_url;
  out.printer_type = product.printer_type;
  out.unit_id = product.unit_id;
  out.has_ingredients = product.has_ingredients;
  out.metadata = product.metadata;
  out.is_active = product.is_active;
  out.created_at = product.created_at;
  out.updated_at = product.updated_at;
  for (const entities::ProductVariant& variant : product.variants) {
    out.variants.push_back(ProductVariantEntityToResponse(variant));
  }
  return out;
}

void UpdateProductEntityFromRequest(entities::Product& product,
                                    const models::UpdateProductRequest& request) {
  if (request.category_id.has_value()) product.category_id = *request.category_id;
  // The optional is assigned whole, so without the check an absent SKU would wipe the stored one.
  if (request.sku.has_value()) product.sku = request.sku;
  if (request.name.has_value()) product.name = *request.name;
  if (request.description.has_value()) product.description = request.description;
  if (request.price.has_value()) product.price = *request.price;
  if (request.cost.has_value()) product.cost = *request.cost;
  if (request.image_url.has_value()) product.image_url = request.image_url;
  if (request.printer_type.has_value()) product.printer_type = *request.printer_type;
  if (request.is_active.has_value()) product.is_active = *request.is_active;
  // Called without a check, so the merge itself has to cope with a request that carries no
  // metadata.
  entities::MergeMetadata(product.metadata, request.metadata);
}

}  // namespace mappers
