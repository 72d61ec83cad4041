#include "internal/processor/unit_processor.h"

#include "internal/util/paging.h"

namespace processor {

util::Result<entities::Unit> UnitProcessorImpl::CreateUnit(
    const contract::CreateUnitRequest& request) {
  entities::Unit unit;
  unit.id = util::Uuid::NewV4();
  unit.organization_id = request.organization_id;
  unit.outlet_id = request.outlet_id;
  unit.name = request.name;
  unit.abbreviation = request.abbreviation;
  unit.is_active = request.is_active;
  unit.created_at = unit.updated_at = util::Now();
  if (util::Status created = units_->Create(unit); !created.ok()) return created.error();
  return unit;
}

util::Result<entities::Unit> UnitProcessorImpl::GetUnitByID(const util::Uuid& id,
                                                            const util::Uuid& organization_id) {
  return units_->GetByID(id, organization_id);
}

util::Result<contract::PaginatedResponse<entities::Unit>> UnitProcessorImpl::ListUnits(
    const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id, int page,
    int limit, const std::string& search) {
  const util::PageQuery settled = util::SettlePageQuery({page, limit});
  util::Result<repository::Page<entities::Unit>> found =
      units_->GetAll(organization_id, outlet_id, settled.page, settled.limit, search);
  if (!found.ok()) return found.error();
  contract::PaginatedResponse<entities::Unit> list;
  list.data = std::move(found->rows);
  list.pagination = {settled.page, settled.limit, found->total,
                     util::TotalPages(found->total, settled.limit)};
  return list;
}

util::Result<entities::Unit> UnitProcessorImpl::UpdateUnit(
    const util::Uuid& id, const util::Uuid& organization_id,
    const contract::UpdateUnitRequest& request) {
  util::Result<entities::Unit> unit = units_->GetByID(id, organization_id);
  if (!unit.ok()) return unit.error();
  unit->outlet_id = request.outlet_id;
  unit->name = request.name;
  unit->abbreviation = request.abbreviation;
  unit->is_active = request.is_active;
  unit->updated_at = util::Now();
  if (util::Status saved = units_->Update(*unit); !saved.ok()) return saved.error();
  return unit;
}

util::Status UnitProcessorImpl::DeleteUnit(const util::Uuid& id,
                                           const util::Uuid& organization_id) {
  return units_->Delete(id, organization_id);
}

}  // namespace processor
