#pragma once

#include <memory>

#include "internal/db/database.h"
#include "internal/entities/outlet.h"
#include "internal/models/outlet_model.h"
#include "internal/repository/outlet_repository.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace processor {

// The rules of outlets. Each operation acts inside the caller's organization
// (the scope); an outlet of another organization is refused with "outlet does not belong to
// the organization".
class OutletProcessor {
 public:
  virtual ~OutletProcessor() = default;

  virtual util::Result<models::ListOutletsResponse> ListOutletsByOrganization(
      const util::OrganizationScope& scope, const models::ListOutletsRequest& request) = 0;
  virtual util::Result<models::OutletResponse> GetOutletByID(const util::OrganizationScope& scope,
                                                             const util::Uuid& id) = 0;
  virtual util::Result<models::OutletResponse> UpdateOutlet(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::UpdateOutletRequest& request) = 0;
};

class OutletProcessorImpl final : public OutletProcessor {
 public:
  OutletProcessorImpl(std::shared_ptr<db::Database> db,
                      std::shared_ptr<repository::OutletRepository> outlets)
      : db_(std::move(db)), outlets_(std::move(outlets)) {}

  util::Result<models::ListOutletsResponse> ListOutletsByOrganization(
      const util::OrganizationScope& scope, const models::ListOutletsRequest& request) override;
  util::Result<models::OutletResponse> GetOutletByID(const util::OrganizationScope& scope,
                                                     const util::Uuid& id) override;
  util::Result<models::OutletResponse> UpdateOutlet(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::UpdateOutletRequest& request) override;

 private:
  // outlet is the answer of a read scoped to the organization; when it found
  // nothing, an id taken by another organization fails as "outlet does not
  // belong to the organization", an unknown one as "outlet not found: record
  // not found".
  util::Result<entities::Outlet> OwnOutlet(db::Executor& executor, const util::Uuid& id,
                                           util::Result<entities::Outlet> outlet);

  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::OutletRepository> outlets_;
};

}  // namespace processor
