/*
 * Declares an abstract organization service and an implementation that holds a processor and
 * forwards to it. Callers can depend on the abstract class alone and be given the implementation
 * through it. Operations take and answer contract types, so the processor's models do not appear
 * in their signatures.
 */
#pragma once

#include <memory>

#include "internal/contract/organization_contract.h"
#include "internal/processor/organization_processor.h"
#include "internal/util/result.h"

namespace service {

// The open sign-up and the superadmin's administration, which names its
// organization by id and reaches any of them: no caller scope bounds these.
// Each operation answers the wire record, or the processor's error unchanged.
class OrganizationService {
 public:
  // Virtual so that deleting an implementation through a pointer to this class runs the
  // implementation's own destructor and releases its processor reference.
  virtual ~OrganizationService() = default;

  virtual util::Result<contract::CreateOrganizationResponse> CreateOrganization(
      const contract::CreateOrganizationRequest& request) = 0;
  virtual util::Result<contract::OrganizationResponse> UpdateAnyOrganization(
      const util::Uuid& id, const contract::UpdateOrganizationRequest& request) = 0;
  virtual util::Status DeleteAnyOrganization(const util::Uuid& id) = 0;
  virtual util::Result<contract::OrganizationResponse> GetAnyOrganizationByID(
      const util::Uuid& id) = 0;
  virtual util::Result<contract::ListOrganizationsResponse> ListAllOrganizations(
      const contract::ListOrganizationsRequest& request) = 0;
};

class OrganizationServiceImpl final : public OrganizationService {
 public:
  // Takes the pointer by value and moves it into the field, which avoids a second reference-count
  // change. It must not be null, since the methods dereference it without a test.
  explicit OrganizationServiceImpl(std::shared_ptr<processor::OrganizationProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<contract::CreateOrganizationResponse> CreateOrganization(
      const contract::CreateOrganizationRequest& request) override;
  util::Result<contract::OrganizationResponse> UpdateAnyOrganization(
      const util::Uuid& id, const contract::UpdateOrganizationRequest& request) override;
  util::Status DeleteAnyOrganization(const util::Uuid& id) override;
  util::Result<contract::OrganizationResponse> GetAnyOrganizationByID(
      const util::Uuid& id) override;
  util::Result<contract::ListOrganizationsResponse> ListAllOrganizations(
      const contract::ListOrganizationsRequest& request) override;

 private:
  std::shared_ptr<processor::OrganizationProcessor> processor_;
};

}  // namespace service
