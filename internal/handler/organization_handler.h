/*
 * Declares the HTTP handler for organizations, which checks requests with a validator and leaves
 * the work to a service.
 */
#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/organization_service.h"
#include "internal/validator/organization_validator.h"

namespace handler {

// Holds no state of its own beyond the two shared collaborators, so its const operations do not
// depend on one another or on any order of calls.
class OrganizationHandler final {
 public:
  // Both pointers are used without a null test and so have to be set.
  OrganizationHandler(std::shared_ptr<service::OrganizationService> service,
                      std::shared_ptr<validator::OrganizationValidator> validator)
      : service_(std::move(service)), validator_(std::move(validator)) {}

  void CreateOrganization(http::Request& request, http::Response& response) const;
  void ListOrganizations(http::Request& request, http::Response& response) const;
  void GetOrganization(http::Request& request, http::Response& response) const;
  void UpdateOrganization(http::Request& request, http::Response& response) const;
  void DeleteOrganization(http::Request& request, http::Response& response) const;

 private:
  std::shared_ptr<service::OrganizationService> service_;
  std::shared_ptr<validator::OrganizationValidator> validator_;
};

}  // namespace handler
