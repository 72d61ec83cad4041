/*
 * Maps product variants between API requests, rows and responses. The response mapper also serves
 * the product mapper, so a change to it shows in product answers too. Creation starts from a fresh
 * row, and an update alters only what the request gives.
 */
#include "internal/mappers/product_variant_mapper.h"

namespace mappers {

entities::ProductVariant CreateProductVariantRequestToEntity(
    const util::Uuid& product_id, const models::CreateProductVariantRequest& request) {
  entities::ProductVariant variant;
  variant.product_id = product_id;
  variant.name = request.name;
  variant.price_modifier = request.price_modifier;
  variant.cost = request.cost;
  // Absent metadata is stored as an empty object rather than as null, so a later merge starts from
  // an object.
  variant.metadata = request.metadata.value_or(entities::Metadata::object());
  return variant;
}

models::ProductVariantResponse ProductVariantEntityToResponse(
    const entities::ProductVariant& variant) {
  models::ProductVariantResponse out;
  out.id = variant.id;
  out.product_id = variant.product_id;
  out.name = variant.name;
  out.price_modifier = variant.price_modifier;
  out.cost = variant.cost;
  out.metadata = variant.metadata;
  out.created_at = variant.created_at;
  out.updated_at = variant.updated_at;
  return out;
}

// product_id is left alone, so an update cannot move a variant to another product.
void UpdateProductVariantEntityFromRequest(entities::ProductVariant& variant,
                                           const models::UpdateProductVariantRequest& request) {
  if (request.name.has_value()) variant.name = *request.name;
  if (request.price_modifier.has_value()) variant.price_modifier = *request.price_modifier;
  if (request.cost.has_value()) variant.cost = *request.cost;
  // The request's metadata is optional here, so it must be checked before it is dereferenced; when
  // absent, the stored keys stay as they are.
  if (request.metadata.has_value()) entities::MergeMetadata(variant.metadata, *request.metadata);
}

}  // namespace mappers
