/*
 * Sets out the stock checks as an interface with one implementation beside it. Requests come in as
 * const references, so no check trims or corrects anything: a reason or quantity that passes is
 * exactly what was sent, and the caller learns of a refusal only from the returned Check.
 */
#pragma once

#include "internal/contract/inventory_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the stock endpoints; the first failure wins.
// Lengths count bytes.
class InventoryValidator {
 public:
  // Virtual, so that an implementation deleted through an InventoryValidator pointer is destroyed
  // fully.
  virtual ~InventoryValidator() = default;

  virtual Check ValidateAdjustInventoryRequest(
      const contract::AdjustInventoryRequest& request) const = 0;
  virtual Check ValidateCreateInventoryRequest(
      const contract::CreateInventoryRequest& request) const = 0;
  virtual Check ValidateListInventoryRequest(
      const contract::ListInventoryRequest& request) const = 0;
  virtual Check ValidateUpdateInventoryRequest(
      const contract::UpdateInventoryRequest& request) const = 0;
  virtual Check ValidateListInventoryMovementsRequest(
      const contract::ListInventoryMovementsRequest& request) const = 0;
};

// Has no fields, so nothing carries over from one call to the next.
class InventoryValidatorImpl final : public InventoryValidator {
 public:
  Check ValidateAdjustInventoryRequest(
      const contract::AdjustInventoryRequest& request) const override;
  Check ValidateCreateInventoryRequest(
      const contract::CreateInventoryRequest& request) const override;
  Check ValidateListInventoryRequest(const contract::ListInventoryRequest& request) const override;
  Check ValidateUpdateInventoryRequest(
      const contract::UpdateInventoryRequest& request) const override;
  Check ValidateListInventoryMovementsRequest(
      const contract::ListInventoryMovementsRequest& request) const override;
};

}  // namespace validator
