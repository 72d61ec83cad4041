/*
 * Lists, fetches and updates outlets within the scope given by the caller, converting between wire
 * records and models on either side of a processor call. Listing has an extra step: its page and
 * limit are settled before the processor sees them. Fetch and update share a helper for their
 * answer.
 */
#include "internal/service/outlet_service.h"

#include "internal/transformer/outlet_transformer.h"
#include "internal/util/paging.h"

namespace service {
namespace {

// The reference can bind to the temporary the processor returns, which lives until the caller's
// full return expression has finished.
util::Result<contract::OutletResponse> OutletAnswer(
    const util::Result<models::OutletResponse>& outlet) {
  if (!outlet.ok()) return outlet.error();
  return transformer::OutletModelToContract(*outlet);
}

}  // namespace

util::Result<contract::ListOutletsResponse> OutletServiceImpl::ListOutlets(
    const util::OrganizationScope& scope, const contract::ListOutletsRequest& request) {
  models::ListOutletsRequest list_request = transformer::ListOutletsRequestToModel(request);
  // The validator refuses these already; the service stays safe on its own.
  const util::PageQuery settled = util::SettlePageQuery({list_request.page, list_request.limit});
  // Both settled values must be written back before the call below, because the processor receives
  // list_request and never sees settled.
  list_request.page = settled.page;
  list_request.limit = settled.limit;
  util::Result<models::ListOutletsResponse> list =
      processor_->ListOutletsByOrganization(scope, list_request);
  if (!list.ok()) return list.error();
  return transformer::ListOutletsResponseToContract(*list);
}

util::Result<contract::OutletResponse> OutletServiceImpl::GetOutletByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  return OutletAnswer(processor_->GetOutletByID(scope, id));
}

util::Result<contract::OutletResponse> OutletServiceImpl::UpdateOutlet(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const contract::UpdateOutletRequest& request) {
  return OutletAnswer(
      processor_->UpdateOutlet(scope, id, transformer::UpdateOutletRequestToModel(request)));
}

}  // namespace service
