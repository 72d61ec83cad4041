/*
 * Copies product variants field by field between the contract types and the model types. Requests
 * go inward, with amounts turned from doubles into money; results go outward, with ids and
 * timestamps turned into text and money back into doubles. No state is kept between calls, so each
 * result depends only on the arguments.
 */
#include "internal/transformer/product_variant_transformer.h"

#include "internal/util/decimal.h"

namespace transformer {
models::CreateProductVariantRequest CreateProductVariantRequestToModel(
    const contract::CreateProductVariantRequest& request) {
  models::CreateProductVariantRequest out;
  out.product_id = request.product_id;
  out.name = request.name;
  // An absent price modifier or cost becomes zero here, so the model gets a definite amount for
  // both.
  out.price_modifier = util::Money::FromDouble(request.price_modifier.value_or(0));
  out.cost = util::Money::FromDouble(request.cost.value_or(0));
  out.metadata = request.metadata;
  return out;
}

models::UpdateProductVariantRequest UpdateProductVariantRequestToModel(
    const contract::UpdateProductVariantRequest& request) {
  models::UpdateProductVariantRequest out;
  out.name = request.name;
  // Both amounts are handed over without the value_or(0) used for creation, so an absent amount is
  // not replaced by zero at this step.
  out.price_modifier = util::MoneyFromDouble(request.price_modifier);
  out.cost = util::MoneyFromDouble(request.cost);
  out.metadata = request.metadata;
  return out;
}

contract::ProductVariantResponse ProductVariantModelResponseToResponse(
    const models::ProductVariantResponse& variant) {
  contract::ProductVariantResponse out;
  out.id = variant.id.ToString();
  out.product_id = variant.product_id.ToString();
  out.name = variant.name;
  out.price_modifier = variant.price_modifier.ToDouble();
  out.cost = variant.cost.ToDouble();
  out.metadata = variant.metadata;
  out.created_at = util::FormatRfc3339(variant.created_at);
  out.updated_at = util::FormatRfc3339(variant.updated_at);
  return out;
}

std::vector<contract::ProductVariantResponse> ProductVariantsToResponses(
    const std::vector<models::ProductVariantResponse>& variants) {
  std::vector<contract::ProductVariantResponse> out;
  out.reserve(variants.size());
  for (const models::ProductVariantResponse& variant : variants) {
    out.push_back(ProductVariantModelResponseToResponse(variant));
  }
  return out;
}

}  // namespace transformer
