/*
 * Declares the organization operations and the implementation that forwards them to an
 * organization processor. The id names the organization itself, so unlike in the sibling services
 * there is no second id for scope. Callers get a complete response in every case.
 */
#pragma once

#include <memory>

#include "internal/contract/organization_contract.h"
#include "internal/contract/response.h"
#include "internal/processor/organization_processor.h"

namespace service {

// Each operation answers the finished envelope; a processor failure becomes
// one error with code "900" and entity "organization_service".
class OrganizationService {
 public:
  // Allows safe destruction through a base pointer.
  virtual ~OrganizationService() = default;

  virtual contract::Response CreateOrganization(
      const contract::CreateOrganizationRequest& request) = 0;
  // The target is given by id, separately from the new values in the request.
  virtual contract::Response UpdateOrganization(
      const util::Uuid& id, const contract::UpdateOrganizationRequest& request) = 0;
  virtual contract::Response DeleteOrganization(const util::Uuid& id) = 0;
  virtual contract::Response GetOrganizationByID(const util::Uuid& id) = 0;
  virtual contract::Response ListOrganizations(
      const contract::ListOrganizationsRequest& request) = 0;
};

class OrganizationServiceImpl final : public OrganizationService {
 public:
  // The pointer is moved into the member and must not be null, as every operation calls through
  // it.
  explicit OrganizationServiceImpl(std::shared_ptr<processor::OrganizationProcessor> processor)
      : processor_(std::move(processor)) {}

  contract::Response CreateOrganization(
      const contract::CreateOrganizationRequest& request) override;
  contract::Response UpdateOrganization(
      const util::Uuid& id, const contract::UpdateOrganizationRequest& request) override;
  contract::Response DeleteOrganization(const util::Uuid& id) override;
  contract::Response GetOrganizationByID(const util::Uuid& id) override;
  contract::Response ListOrganizations(const contract::ListOrganizationsRequest& request) override;

 private:
  // Shared, so the processor outlives this service if another owner still holds it.
  std::shared_ptr<processor::OrganizationProcessor> processor_;
};

}  // namespace service
