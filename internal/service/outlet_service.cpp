/*
 * Turns outlet requests into processor calls and the results into response envelopes. Each
 * operation converts its input where the processor wants a model, calls processor_, returns
 * through Failure when the result holds an error, and otherwise converts the model back to a
 * contract record and serialises it to JSON. Listing alone also adjusts the paging before the
 * call.
 */
#include "internal/service/outlet_service.h"

#include "internal/transformer/outlet_transformer.h"
#include "internal/util/paging.h"

namespace service {
namespace {

constexpr const char* kEntity = "outlet_service";

// Only the message of the error goes out; anything else the error carries is dropped here.
contract::Response Failure(const util::Error& error) {
  return contract::BuildServiceErrorResponse(kEntity, error.message);
}

}  // namespace

contract::Response OutletServiceImpl::ListOutlets(const contract::ListOutletsRequest& request) {
  models::ListOutletsRequest list_request = transformer::ListOutletsRequestToModel(request);
  // The validator refuses these already; the service stays safe on its own.
  const util::PageQuery settled = util::SettlePageQuery({list_request.page, list_request.limit});
  // Both values must be written back, because the processor is handed list_request and never sees
  // settled.
  list_request.page = settled.page;
  list_request.limit = settled.limit;
  util::Result<models::ListOutletsResponse> list =
      processor_->ListOutletsByOrganization(list_request);
  if (!list.ok()) return Failure(list.error());
  return contract::Response::Success(transformer::ListOutletsResponseToContract(*list).ToJson());
}

contract::Response OutletServiceImpl::GetOutletByID(const util::Uuid& organization_id,
                                                    const util::Uuid& id) {
  util::Result<models::OutletResponse> outlet = processor_->GetOutletByID(organization_id, id);
  if (!outlet.ok()) return Failure(outlet.error());
  return contract::Response::Success(transformer::OutletModelToContract(*outlet).ToJson());
}

contract::Response OutletServiceImpl::UpdateOutlet(const util::Uuid& id,
                                                   const contract::UpdateOutletRequest& request) {
  util::Result<models::OutletResponse> outlet =
      processor_->UpdateOutlet(id, transformer::UpdateOutletRequestToModel(request));
  if (!outlet.ok()) return Failure(outlet.error());
  return contract::Response::Success(transformer::OutletModelToContract(*outlet).ToJson());
}

}  // namespace service
