/*
 * Declares the unit service and an implementation over a unit processor. Create and update take
 * request records, while listing takes its outlet, page, limit and search text as separate
 * arguments. Apart from deletion, which answers a status, the operations answer wire units, singly
 * or as a page.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "internal/contract/pagination.h"
#include "internal/contract/unit_contract.h"
#include "internal/processor/unit_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// The unit endpoints' service: the processor's records as wire records, and
// its errors as they are; the handler answers them.
class UnitService {
 public:
  virtual ~UnitService() = default;

  virtual util::Result<contract::UnitResponse> CreateUnit(
      const util::OrganizationScope& scope, const contract::CreateUnitRequest& request) = 0;
  virtual util::Result<contract::UnitResponse> GetUnitByID(const util::OrganizationScope& scope,
                                                           const util::Uuid& id) = 0;
  // The outlet id is optional, and an empty one is handed to the processor as it is. Page comes
  // before limit and both are int, so swapping them compiles: 2, 50 asks for page 2 with limit 50,
  // while 50, 2 asks for page 50 with limit 2.
  virtual util::Result<contract::PaginatedResponse<contract::UnitResponse>> ListUnits(
      const util::OrganizationScope& scope, const std::optional<util::Uuid>& outlet_id, int page,
      int limit, const std::string& search) = 0;
  virtual util::Result<contract::UnitResponse> UpdateUnit(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateUnitRequest& request) = 0;
  virtual util::Status DeleteUnit(const util::OrganizationScope& scope, const util::Uuid& id) = 0;
};

class UnitServiceImpl final : public UnitService {
 public:
  // Stores a share in the processor, which must not be null because the operations call through it
  // directly.
  explicit UnitServiceImpl(std::shared_ptr<processor::UnitProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<contract::UnitResponse> CreateUnit(
      const util::OrganizationScope& scope, const contract::CreateUnitRequest& request) override;
  util::Result<contract::UnitResponse> GetUnitByID(const util::OrganizationScope& scope,
                                                   const util::Uuid& id) override;
  util::Result<contract::PaginatedResponse<contract::UnitResponse>> ListUnits(
      const util::OrganizationScope& scope, const std::optional<util::Uuid>& outlet_id, int page,
      int limit, const std::string& search) override;
  util::Result<contract::UnitResponse> UpdateUnit(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const contract::UpdateUnitRequest& request) override;
  util::Status DeleteUnit(const util::OrganizationScope& scope, const util::Uuid& id) override;

 private:
  std::shared_ptr<processor::UnitProcessor> processor_;
};

}  // namespace service
