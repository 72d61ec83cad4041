/*
 * Separates the outlet operations from the implementation that forwards them to a processor.
 * Callers can hold the abstract class and receive a ready response in either outcome, so they have
 * no result or error type to unpack.
 */
#pragma once

#include <memory>

#include "internal/contract/outlet_contract.h"
#include "internal/contract/response.h"
#include "internal/processor/outlet_processor.h"

namespace service {

// Each operation answers the finished envelope; a processor failure becomes
// one error with code "900" and entity "outlet_service".
class OutletService {
 public:
  // Virtual so that deleting an implementation through the interface runs its own destructor and
  // releases its hold on the processor.
  virtual ~OutletService() = default;

  virtual contract::Response ListOutlets(const contract::ListOutletsRequest& request) = 0;
  virtual contract::Response GetOutletByID(const util::Uuid& organization_id,
                                           const util::Uuid& id) = 0;
  virtual contract::Response UpdateOutlet(const util::Uuid& id,
                                          const contract::UpdateOutletRequest& request) = 0;
};

class OutletServiceImpl final : public OutletService {
 public:
  explicit OutletServiceImpl(std::shared_ptr<processor::OutletProcessor> processor)
      : processor_(std::move(processor)) {}

  contract::Response ListOutlets(const contract::ListOutletsRequest& request) override;
  contract::Response GetOutletByID(const util::Uuid& organization_id,
                                   const util::Uuid& id) override;
  contract::Response UpdateOutlet(const util::Uuid& id,
                                  const contract::UpdateOutletRequest& request) override;

 private:
  // Shared ownership: the processor lives at least as long as this service.
  std::shared_ptr<processor::OutletProcessor> processor_;
};

}  // namespace service
