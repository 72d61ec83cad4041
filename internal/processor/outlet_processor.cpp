/*
 * Lists, reads and updates outlets within one organization's scope, returning response models.
 * Reads by id pass their result through OwnOutlet, which decides how a miss is reported. The
 * update does its read, ownership check and save on one transaction, while the other operations
 * use the database handle directly.
 */
#include "internal/processor/outlet_processor.h"

#include "internal/mappers/outlet_mapper.h"
#include "internal/models/list_page.h"
#include "internal/util/paging.h"

namespace processor {

util::Result<entities::Outlet> OutletProcessorImpl::OwnOutlet(
    db::Executor& executor, const util::Uuid& id, util::Result<entities::Outlet> outlet) {
  if (outlet.ok()) return outlet;
  // Only a not-found answer leads on to the second lookup. Other errors say nothing about who owns
  // the id, so they are returned at once.
  if (!outlet.error().IsNotFound()) return outlet.error().Wrap("outlet not found");
  // Not in this organization: tell another organization's outlet from an unknown id.
  util::Result<bool> taken = outlets_->ExistsInAnyOrganization(executor, id);
  if (!taken.ok()) return taken.error().Wrap("outlet not found");
  if (*taken) return util::Error("outlet does not belong to the organization");
  return outlet.error().Wrap("outlet not found");
}

util::Result<models::ListOutletsResponse> OutletProcessorImpl::ListOutletsByOrganization(
    const util::OrganizationScope& scope, const models::ListOutletsRequest& request) {
  const repository::OutletFilter filter{request.search, request.is_active};
  const util::PageQuery page{request.page, request.limit};
  util::Result<repository::Page<entities::Outlet>> found =
      outlets_->List(*db_, scope, filter, page.limit, page.Offset());
  if (!found.ok()) return found.error().Wrap("failed to get outlets");
  return models::BuildListPage(*found, page, models::EmptyListPages::kOne,
                               mappers::OutletEntityToModel);
}

util::Result<models::OutletResponse> OutletProcessorImpl::GetOutletByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  // The scoped read runs first, as the argument; OwnOutlet queries again only if it found nothing.
  util::Result<entities::Outlet> outlet = OwnOutlet(*db_, id, outlets_->GetByID(*db_, scope, id));
  if (!outlet.ok()) return outlet.error();
  return mappers::OutletEntityToModel(*outlet);
}

util::Result<models::OutletResponse> OutletProcessorImpl::UpdateOutlet(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const models::UpdateOutletRequest& request) {
  // Locked from read to save: the fields this request leaves alone are written
  // back as they are then, not as an earlier read saw them.
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<models::OutletResponse> {
    // Both the locking read and the ownership check take tx, so they run on the transaction that
    // later saves the row.
    util::Result<entities::Outlet> outlet =
        OwnOutlet(tx, id, outlets_->GetByIDForUpdate(tx, scope, id));
    if (!outlet.ok()) return outlet.error();
    // Absent fields keep the value just read: a request with only is_active set to false leaves
    // name, address and tax rate unchanged. Testing has_value rather than the value lets false and
    // a tax rate of 0 through.
    if (request.name.has_value()) outlet->name = *request.name;
    if (request.address.has_value()) outlet->address = request.address;
    if (request.tax_rate.has_value()) outlet->tax_rate = *request.tax_rate;
    if (request.is_active.has_value()) outlet->is_active = *request.is_active;
    if (util::Status saved = outlets_->Update(tx, scope, *outlet); !saved.ok()) {
      return saved.error().Wrap("failed to update outlet");
    }
    return mappers::OutletEntityToModel(*outlet);
  });
}

}  // namespace processor
