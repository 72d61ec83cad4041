/*
 * Declares the checks for listing and updating outlets behind an abstract class, with one final
 * implementation that has no data members. Nothing is kept between calls, so each result depends
 * on the request alone.
 */
#pragma once

#include "internal/contract/outlet_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the outlet endpoints; every failure has code "310".
class OutletValidator {
 public:
  virtual ~OutletValidator() = default;

  virtual Check ValidateListOutletsRequest(const contract::ListOutletsRequest& request) const = 0;
  virtual Check ValidateUpdateOutletRequest(const contract::UpdateOutletRequest& request) const = 0;
};

class OutletValidatorImpl final : public OutletValidator {
 public:
  Check ValidateListOutletsRequest(const contract::ListOutletsRequest& request) const override;
  Check ValidateUpdateOutletRequest(const contract::UpdateOutletRequest& request) const override;
};

}  // namespace validator
