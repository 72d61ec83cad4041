/*
 * Carries outlets between the wire contract and the models. On the way out, ids and timestamps
 * become text and the tax rate becomes a double; on the way in, list filters are copied and a tax
 * rate that was sent becomes a util::Rate. The functions keep no state, and a page of outlets
 * reuses the conversion of a single one.
 */
#include "internal/transformer/outlet_transformer.h"

#include "internal/util/decimal.h"

namespace transformer {
namespace {

constexpr const char* kShownBusinessType = "restaurant";

}  // namespace

contract::OutletResponse OutletModelToContract(const models::OutletResponse& outlet) {
  contract::OutletResponse out;
  out.id = outlet.id.ToString();
  out.organization_id = outlet.organization_id.ToString();
  out.name = outlet.name;
  // An absent address goes out as an empty string, so a client can't tell it from an empty one.
  out.address = outlet.address.value_or("");
  // Not read from the model: each outlet is answered with this constant.
  out.business_type = kShownBusinessType;
  out.currency = outlet.currency;
  out.tax_rate = outlet.tax_rate.ToDouble();
  out.is_active = outlet.is_active;
  out.created_at = util::FormatRfc3339(outlet.created_at);
  out.updated_at = util::FormatRfc3339(outlet.updated_at);
  return out;
}

contract::ListOutletsResponse ListOutletsResponseToContract(
    const models::ListOutletsResponse& list) {
  contract::ListOutletsResponse out;
  for (const models::OutletResponse& outlet : list.items) {
    out.outlets.push_back(OutletModelToContract(outlet));
  }
  out.total_count = list.total;
  out.page = list.page;
  out.limit = list.limit;
  out.total_pages = list.total_pages;
  return out;
}

models::ListOutletsRequest ListOutletsRequestToModel(const contract::ListOutletsRequest& request) {
  models::ListOutletsRequest out;
  out.page = request.page;
  out.limit = request.limit;
  out.search = request.search;
  out.is_active = request.is_active;
  return out;
}

models::UpdateOutletRequest UpdateOutletRequestToModel(
    const contract::UpdateOutletRequest& request) {
  models::UpdateOutletRequest out;
  out.name = request.name;
  out.address = request.address;
  // Converted only when sent, so a body without a rate doesn't turn into a rate of 0.
  if (request.tax_rate.has_value()) {
    out.tax_rate = util::Rate::FromDouble(*request.tax_rate);
  }
  out.is_active = request.is_active;
  return out;
}

}  // namespace transformer
