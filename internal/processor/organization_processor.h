#pragma once

#include <memory>

#include "internal/db/database.h"
#include "internal/models/organization_model.h"
#include "internal/repository/organization_repository.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/user_repository.h"
#include "internal/util/result.h"

namespace processor {

// The rules of organizations: the open sign-up, which has no organization
// yet, and the superadmin's administration, which names its organization by id
// and reaches any of them (the "Any"/"All" operations). No caller scope bounds
// either.
class OrganizationProcessor {
 public:
  // Virtual so that deleting an implementation through a base pointer also releases the
  // repositories it shares.
  virtual ~OrganizationProcessor() = default;

  // Creates the organization, its admin user and its first outlet together, or nothing.
  virtual util::Result<models::CreateOrganizationResponse> CreateOrganization(
      const models::CreateOrganizationRequest& request) = 0;
  virtual util::Result<models::OrganizationResponse> UpdateAnyOrganization(
      const util::Uuid& id, const models::UpdateOrganizationRequest& request) = 0;
  virtual util::Status DeleteAnyOrganization(const util::Uuid& id) = 0;
  virtual util::Result<models::OrganizationResponse> GetAnyOrganizationByID(
      const util::Uuid& id) = 0;
  virtual util::Result<models::ListOrganizationsResponse> ListAllOrganizations(
      const models::ListOrganizationsRequest& request) = 0;
};

class OrganizationProcessorImpl final : public OrganizationProcessor {
 public:
  // Shares ownership of its collaborators. The methods call them without null checks, so all four
  // must be non-null.
  OrganizationProcessorImpl(std::shared_ptr<db::Database> db,
                            std::shared_ptr<repository::OrganizationRepository> organizations,
                            std::shared_ptr<repository::UserRepository> users,
                            std::shared_ptr<repository::OutletRepository> outlets)
      : db_(std::move(db)),
        organizations_(std::move(organizations)),
        users_(std::move(users)),
        outlets_(std::move(outlets)) {}

  util::Result<models::CreateOrganizationResponse> CreateOrganization(
      const models::CreateOrganizationRequest& request) override;
  util::Result<models::OrganizationResponse> UpdateAnyOrganization(
      const util::Uuid& id, const models::UpdateOrganizationRequest& request) override;
  util::Status DeleteAnyOrganization(const util::Uuid& id) override;
  util::Result<models::OrganizationResponse> GetAnyOrganizationByID(const util::Uuid& id) override;
  util::Result<models::ListOrganizationsResponse> ListAllOrganizations(
      const models::ListOrganizationsRequest& request) override;

 private:
  // Serves as the executor for single statements and opens the sign-up's transaction, inside which
  // writes must use the transaction's executor instead.
  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::OrganizationRepository> organizations_;
  // Used only by the sign-up, as is outlets_.
  std::shared_ptr<repository::UserRepository> users_;
  std::shared_ptr<repository::OutletRepository> outlets_;
};

}  // namespace processor
