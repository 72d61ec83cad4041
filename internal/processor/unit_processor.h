#pragma once

#include <memory>
#include <optional>
#include <string>

#include "internal/contract/unit_contract.h"
#include "internal/db/database.h"
#include "internal/entities/unit.h"
#include "internal/models/list_page.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/unit_repository.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace processor {

// The rules of units. Every operation acts inside the caller's organization
// scope; a unit of another organization is handled like an unknown id. An outlet a body names
// must be one of the organization's ("outlet not found" otherwise). Errors are
// the repository's, unwrapped ("sql: no rows in result set" for a missing unit).
class UnitProcessor {
 public:
  virtual ~UnitProcessor() = default;

  virtual util::Result<entities::Unit> CreateUnit(const util::OrganizationScope& scope,
                                                  const contract::CreateUnitRequest& request) = 0;
  virtual util::Result<entities::Unit> GetUnitByID(const util::OrganizationScope& scope,
                                                   const util::Uuid& id) = 0;
  // Page below 1 reads as 1, limit below 1 as 10 and above 100 as 100; an
  // empty search narrows nothing.
  virtual util::Result<models::ListPage<entities::Unit>> ListUnits(
      const util::OrganizationScope& scope, const std::optional<util::Uuid>& outlet_id, int page,
      int limit, const std::string& search) = 0;
  virtual util::Result<entities::Unit> UpdateUnit(const util::OrganizationScope& scope,
                                                  const util::Uuid& id,
                                                  const contract::UpdateUnitRequest& request) = 0;
  virtual util::Status DeleteUnit(const util::OrganizationScope& scope, const util::Uuid& id) = 0;
};

class UnitProcessorImpl final : public UnitProcessor {
 public:
  UnitProcessorImpl(std::shared_ptr<db::Database> db,
                    std::shared_ptr<repository::UnitRepository> units,
                    std::shared_ptr<repository::OutletRepository> outlets,
                    std::shared_ptr<const util::Clock> clock)
      : db_(std::move(db)),
        units_(std::move(units)),
        outlets_(std::move(outlets)),
        clock_(std::move(clock)) {}

  util::Result<entities::Unit> CreateUnit(const util::OrganizationScope& scope,
                                          const contract::CreateUnitRequest& request) override;
  util::Result<entities::Unit> GetUnitByID(const util::OrganizationScope& scope,
                                           const util::Uuid& id) override;
  util::Result<models::ListPage<entities::Unit>> ListUnits(
      const util::OrganizationScope& scope, const std::optional<util::Uuid>& outlet_id, int page,
      int limit, const std::string& search) override;
  util::Result<entities::Unit> UpdateUnit(const util::OrganizationScope& scope,
                                          const util::Uuid& id,
                                          const contract::UpdateUnitRequest& request) override;
  util::Status DeleteUnit(const util::OrganizationScope& scope, const util::Uuid& id) override;

 private:
  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::UnitRepository> units_;
  std::shared_ptr<repository::OutletRepository> outlets_;
  std::shared_ptr<const util::Clock> clock_;
};

}  // namespace processor
