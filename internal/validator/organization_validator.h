#pragma once

#include "internal/contract/organization_contract.h"
#include "internal/validator/validation_failure.h"

namespace validator {

// The request checks of the organization endpoints; the first failure wins.
class OrganizationValidator {
 public:
  virtual ~OrganizationValidator() = default;

  virtual CheckResult ValidateCreateOrganizationRequest(
      const contract::CreateOrganizationRequest& request) const = 0;
  virtual CheckResult ValidateUpdateOrganizationRequest(
      const contract::UpdateOrganizationRequest& request) const = 0;
  virtual CheckResult ValidateListOrganizationsRequest(
      const contract::ListOrganizationsRequest& request) const = 0;
};

class OrganizationValidatorImpl final : public OrganizationValidator {
 public:
  CheckResult ValidateCreateOrganizationRequest(
      const contract::CreateOrganizationRequest& request) const override;
  CheckResult ValidateUpdateOrganizationRequest(
      const contract::UpdateOrganizationRequest& request) const override;
  CheckResult ValidateListOrganizationsRequest(
      const contract::ListOrganizationsRequest& request) const override;
};

}  // namespace validator
