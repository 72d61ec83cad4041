/*
 * Serves unit requests by passing contract types straight to the processor and converting the
 * entities it returns into wire records. Unlike a service built on models, it converts only on the
 * way out. One converter is used for single units and for the items of a page, so a unit has the
 * same shape in both.
 */
#include "internal/service/unit_service.h"

namespace service {
namespace {

// Tests for an error before reading the entity, since a failed result holds none.
util::Result<contract::UnitResponse> UnitAnswer(const util::Result<entities::Unit>& unit) {
  if (!unit.ok()) return unit.error();
  return contract::UnitEntityToResponse(*unit);
}

}  // namespace

util::Result<contract::UnitResponse> UnitServiceImpl::CreateUnit(
    const util::OrganizationScope& scope, const contract::CreateUnitRequest& request) {
  return UnitAnswer(processor_->CreateUnit(scope, request));
}

util::Result<contract::UnitResponse> UnitServiceImpl::GetUnitByID(
    const util::OrganizationScope& scope, const util::Uuid& id) {
  return UnitAnswer(processor_->GetUnitByID(scope, id));
}

util::Result<contract::PaginatedResponse<contract::UnitResponse>> UnitServiceImpl::ListUnits(
    const util::OrganizationScope& scope, const std::optional<util::Uuid>& outlet_id, int page,
    int limit, const std::string& search) {
  util::Result<models::ListPage<entities::Unit>> units =
      processor_->ListUnits(scope, outlet_id, page, limit, search);
  if (!units.ok()) return units.error();
  // The converter is passed as a function for the page helper to apply to entities, which keeps
  // this method free of a loop of its own.
  return contract::ToPaginatedResponse(*units, contract::UnitEntityToResponse);
}

util::Result<contract::UnitResponse> UnitServiceImpl::UpdateUnit(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const contract::UpdateUnitRequest& request) {
  return UnitAnswer(processor_->UpdateUnit(scope, id, request));
}

util::Status UnitServiceImpl::DeleteUnit(const util::OrganizationScope& scope,
                                         const util::Uuid& id) {
  return processor_->DeleteUnit(scope, id);
}

}  // namespace service
