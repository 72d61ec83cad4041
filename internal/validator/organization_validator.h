/*
 * Declares the checks for creating, updating and listing organizations, as an interface with one
 * final implementation. Callers can depend on the interface alone; each call takes the request
 * read-only and reports its outcome in the returned Check, which is [[nodiscard]].
 */
#pragma once

#include "internal/contract/organization_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the organization endpoints; the first failure wins.
class OrganizationValidator {
 public:
  // Virtual, so that deleting through the interface destroys the implementation too.
  virtual ~OrganizationValidator() = default;

  virtual Check ValidateCreateOrganizationRequest(
      const contract::CreateOrganizationRequest& request) const = 0;
  virtual Check ValidateUpdateOrganizationRequest(
      const contract::UpdateOrganizationRequest& request) const = 0;
  virtual Check ValidateListOrganizationsRequest(
      const contract::ListOrganizationsRequest& request) const = 0;
};

class OrganizationValidatorImpl final : public OrganizationValidator {
 public:
  Check ValidateCreateOrganizationRequest(
      const contract::CreateOrganizationRequest& request) const override;
  Check ValidateUpdateOrganizationRequest(
      const contract::UpdateOrganizationRequest& request) const override;
  Check ValidateListOrganizationsRequest(
      const contract::ListOrganizationsRequest& request) const override;
};

}  // namespace validator
