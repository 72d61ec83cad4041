/*
 * Declares the outlet service as an abstract class plus an implementation over a processor. The
 * scope is the first argument of each operation and is passed on per call, not stored, so one
 * instance can serve callers of different organizations. Outlets can be listed, read and changed
 * through it, but not created or deleted.
 */
#pragma once

#include <memory>

#include "internal/contract/outlet_contract.h"
#include "internal/processor/outlet_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// Each operation acts inside the caller's organization (the scope) and
// answers the wire record, or the processor's error unchanged.
class OutletService {
 public:
  virtual ~OutletService() = default;

  virtual util::Result<contract::ListOutletsResponse> ListOutlets(
      const util::OrganizationScope& scope, const contract::ListOutletsRequest& request) = 0;
  virtual util::Result<contract::OutletResponse> GetOutletByID(const util::OrganizationScope& scope,
                                                               const util::Uuid& id) = 0;
  virtual util::Result<contract::OutletResponse> UpdateOutlet(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateOutletRequest& request) = 0;
};

class OutletServiceImpl final : public OutletService {
 public:
  // Needs a non-null processor: nothing is tested here, and the first operation would dereference
  // it.
  explicit OutletServiceImpl(std::shared_ptr<processor::OutletProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<contract::ListOutletsResponse> ListOutlets(
      const util::OrganizationScope& scope, const contract::ListOutletsRequest& request) override;
  util::Result<contract::OutletResponse> GetOutletByID(const util::OrganizationScope& scope,
                                                       const util::Uuid& id) override;
  util::Result<contract::OutletResponse> UpdateOutlet(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateOutletRequest& request) override;

 private:
  // Shared ownership keeps the processor alive for as long as this service exists, even if other
  // holders let go of theirs.
  std::shared_ptr<processor::OutletProcessor> processor_;
};

}  // namespace service
