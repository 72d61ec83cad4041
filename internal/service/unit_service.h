/*
 * Describes the unit operations and a thin implementation that delegates to a processor. Values
 * and errors travel as util::Result or util::Status, and it is up to the caller to check them
 * before use. Creation takes only the request, without a separate organization argument, while the
 * other operations require one.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "internal/contract/unit_contract.h"
#include "internal/entities/unit.h"
#include "internal/processor/unit_processor.h"
#include "internal/util/result.h"

namespace service {

// The unit endpoints' service: records (a list as its answer page) and errors
// as the processor gives them; the handler builds the answer.
class UnitService {
 public:
  virtual ~UnitService() = default;

  virtual util::Result<entities::Unit> CreateUnit(const contract::CreateUnitRequest& request) = 0;
  // In the calls that take a unit id, it comes before organization_id; both are util::Uuid, so a
  // swap compiles and asks for the wrong pair.
  virtual util::Result<entities::Unit> GetUnitByID(const util::Uuid& id,
                                                   const util::Uuid& organization_id) = 0;
  // outlet_id may be absent, whereas search is a plain string that can only be empty. Both go to
  // the processor as given.
  virtual util::Result<models::ListPage<entities::Unit>> ListUnits(
      const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id, int page,
      int limit, const std::string& search) = 0;
  virtual util::Result<entities::Unit> UpdateUnit(const util::Uuid& id,
                                                  const util::Uuid& organization_id,
                                                  const contract::UpdateUnitRequest& request) = 0;
  virtual util::Status DeleteUnit(const util::Uuid& id, const util::Uuid& organization_id) = 0;
};

// The processor's records are the domain records, so calls pass straight through.
class UnitServiceImpl final : public UnitService {
 public:
  // The processor must not be null; each call dereferences it directly.
  explicit UnitServiceImpl(std::shared_ptr<processor::UnitProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<entities::Unit> CreateUnit(const contract::CreateUnitRequest& request) override;
  util::Result<entities::Unit> GetUnitByID(const util::Uuid& id,
                                           const util::Uuid& organization_id) override;
  util::Result<models::ListPage<entities::Unit>> ListUnits(
      const util::Uuid& organization_id, const std::optional<util::Uuid>& outlet_id, int page,
      int limit, const std::string& search) override;
  util::Result<entities::Unit> UpdateUnit(const util::Uuid& id, const util::Uuid& organization_id,
                                          const contract::UpdateUnitRequest& request) override;
  util::Status DeleteUnit(const util::Uuid& id, const util::Uuid& organization_id) override;

 private:
  std::shared_ptr<processor::UnitProcessor> processor_;
};

}  // namespace service
