#include "internal/processor/outlet_processor.h"

#include "internal/mappers/outlet_mapper.h"
#include "internal/util/paging.h"

namespace processor {

util::Result<entities::Outlet> OutletProcessorImpl::LoadOwnOutlet(const util::Uuid& organization_id,
                                                                  const util::Uuid& id) {
  util::Result<entities::Outlet> outlet = outlets_->GetByID(id);
  if (!outlet.ok()) return outlet.error().Wrap("outlet not found");
  if (outlet->organization_id != organization_id) {
    return util::Error("outlet does not belong to the organization");
  }
  return outlet;
}

util::Result<models::ListOutletsResponse> OutletProcessorImpl::ListOutletsByOrganization(
    const models::ListOutletsRequest& request) {
  const repository::OutletSearch search{request.search, request.is_active};
  const util::PageQuery page{request.page, request.limit};
  util::Result<repository::Page<entities::Outlet>> found =
      outlets_->SearchByOrganization(request.organization_id, search, page.limit, page.Offset());
  if (!found.ok()) return found.error().Wrap("failed to get outlets");

  models::ListOutletsResponse list;
  for (const entities::Outlet& outlet : found->rows) {
    list.outlets.push_back(mappers::OutletEntityToModel(outlet));
  }
  list.total_count = found->total;
  list.page = request.page;
  list.limit = request.limit;
  list.total_pages = util::TotalPagesAtLeastOne(found->total, request.limit);
  return list;
}

util::Result<models::OutletResponse> OutletProcessorImpl::GetOutletByID(
    const util::Uuid& organization_id, const util::Uuid& id) {
  util::Result<entities::Outlet> outlet = LoadOwnOutlet(organization_id, id);
  if (!outlet.ok()) return outlet.error();
  return mappers::OutletEntityToModel(*outlet);
}

util::Result<models::OutletResponse> OutletProcessorImpl::UpdateOutlet(
    const util::Uuid& id, const models::UpdateOutletRequest& request) {
  util::Result<entities::Outlet> outlet = LoadOwnOutlet(request.organization_id, id);
  if (!outlet.ok()) return outlet.error();
  if (request.name.has_value()) outlet->name = *request.name;
  if (request.address.has_value()) outlet->address = request.address;
  if (request.tax_rate.has_value()) outlet->tax_rate = *request.tax_rate;
  if (request.is_active.has_value()) outlet->is_active = *request.is_active;
  if (util::Status saved = outlets_->Update(*outlet); !saved.ok()) {
    return saved.error().Wrap("failed to update outlet");
  }
  return mappers::OutletEntityToModel(*outlet);
}

}  // namespace processor
