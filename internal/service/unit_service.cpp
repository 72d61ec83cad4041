/*
 * Passes the unit operations straight to the processor and returns its results and errors
 * untouched. No validation, conversion or paging adjustment happens here, so page and limit reach
 * the processor as received.
 */
#include "internal/service/unit_service.h"

namespace service {

util::Result<entities::Unit> UnitServiceImpl::CreateUnit(
    const contract::CreateUnitRequest& request) {
  return processor_->CreateUnit(request);
}

util::Result<entities::Unit> UnitServiceImpl::GetUnitByID(const util::Uuid& id,
                                                          const util::Uuid& organization_id) {
  // The id precedes the organization here, the reverse of the product and user services; keep the
  // order, since both have the same type.
  return processor_->GetUnitByID(id, organization_id);
}

util::Result<models::ListPage<entities::Unit>> UnitServiceImpl::ListUnits(
    const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id, int page,
    int limit, const std::string& search) {
  return processor_->ListUnits(organization_id, outlet_id, page, limit, search);
}

util::Result<entities::Unit> UnitServiceImpl::UpdateUnit(
    const util::Uuid& id, const util::Uuid& organization_id,
    const contract::UpdateUnitRequest& request) {
  return processor_->UpdateUnit(id, organization_id, request);
}

util::Status UnitServiceImpl::DeleteUnit(const util::Uuid& id, const util::Uuid& organization_id) {
  return processor_->DeleteUnit(id, organization_id);
}

}  // namespace service
