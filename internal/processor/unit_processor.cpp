/*
 * Keeps the units of an organization, handing repository errors back unchanged. Creating and
 * updating check the named outlet before the row is written. Updating does its read, check and
 * save in one transaction, while the other operations run directly on the database.
 */
#include "internal/processor/unit_processor.h"

#include "internal/processor/named_outlet.h"
#include "internal/util/paging.h"

namespace processor {

util::Result<entities::Unit> UnitProcessorImpl::CreateUnit(
    const util::OrganizationScope& scope, const contract::CreateUnitRequest& request) {
  // Checked before anything is built, so a refused outlet leaves no unit behind.
  if (util::Status outlet = CheckNamedOutlet(*outlets_, *db_, scope, request.outlet_id);
      !outlet.ok()) {
    return outlet.error();
  }
  entities::Unit unit;
  unit.id = util::Uuid::NewV4();
  unit.organization_id = scope.organization_id();
  unit.outlet_id = request.outlet_id;
  unit.name = request.name;
  unit.abbreviation = request.abbreviation;
  unit.is_active = request.is_active;
  // One clock reading fills both times, so a new unit has created_at equal to updated_at.
  unit.created_at = unit.updated_at = clock_->Now();
  if (util::Status created = units_->Create(*db_, scope, unit); !created.ok()) {
    return created.error();
  }
  return unit;
}

util::Result<entities::Unit> UnitProcessorImpl::GetUnitByID(const util::OrganizationScope& scope,
                                                            const util::Uuid& id) {
  return units_->GetByID(*db_, scope, id);
}

util::Result<models::ListPage<entities::Unit>> UnitProcessorImpl::ListUnits(
    const util::OrganizationScope& scope, const std::optional<util::Uuid>& outlet_id, int page,
    int limit, const std::string& search) {
  // Page 0 with limit 500 becomes page 1 with limit 100. The query and the answer both use the
  // settled pair, so the reported page is the one that was read.
  const util::PageQuery settled = util::SettlePageQuery({page, limit});
  repository::UnitFilter filter{outlet_id, std::nullopt};
  if (!search.empty()) filter.search = search;
  util::Result<repository::Page<entities::Unit>> found =
      units_->GetAll(*db_, scope, filter, settled.page, settled.limit);
  if (!found.ok()) return found.error();
  return models::BuildListPage(*found, settled, models::EmptyListPages::kZero,
                               [](const entities::Unit& row) { return row; });
}

util::Result<entities::Unit> UnitProcessorImpl::UpdateUnit(
    const util::OrganizationScope& scope, const util::Uuid& id,
    const contract::UpdateUnitRequest& request) {
  // Read, checked and saved under the row lock, as every update of one row is.
  return db_->InTransaction([&](db::Executor& tx) -> util::Result<entities::Unit> {
    util::Result<entities::Unit> unit = units_->GetByIDForUpdate(tx, scope, id);
    if (!unit.ok()) return unit.error();
    // Runs on tx, not on *db_, so the check belongs to the same transaction as the save.
    if (util::Status outlet = CheckNamedOutlet(*outlets_, tx, scope, request.outlet_id);
        !outlet.ok()) {
      return outlet.error();
    }
    // A full replacement: these four fields take the request's values whatever they held before,
    // while id, organization_id and created_at stay as read.
    unit->outlet_id = request.outlet_id;
    unit->name = request.name;
    unit->abbreviation = request.abbreviation;
    unit->is_active = request.is_active;
    unit->updated_at = clock_->Now();
    if (util::Status saved = units_->Update(tx, scope, *unit); !saved.ok()) return saved.error();
    return unit;
  });
}

util::Status UnitProcessorImpl::DeleteUnit(const util::OrganizationScope& scope,
                                           const util::Uuid& id) {
  return units_->Delete(*db_, scope, id);
}

}  // namespace processor
