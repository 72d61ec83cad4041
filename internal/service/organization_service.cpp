/*
 * Manages organizations by converting each request to a model, calling the processor and rendering
 * the outcome as a response envelope. Create has a response type of its own, update and get share
 * one conversion, and delete answers a fixed message. Every failure goes through Failure, which is
 * the one place that sets the entity name.
 */
#include "internal/service/organization_service.h"

#include "internal/transformer/organization_transformer.h"

namespace service {
namespace {

constexpr const char* kEntity = "organization_service";

// Passes on the message alone, so the kind of the error is lost to whoever reads the envelope.
contract::Response Failure(const util::Error& error) {
  return contract::BuildServiceErrorResponse(kEntity, error.message);
}

}  // namespace

contract::Response OrganizationServiceImpl::CreateOrganization(
    const contract::CreateOrganizationRequest& request) {
  // The creation result is not a plain organization record, which is why it has its own
  // transformer instead of OrganizationModelToContract.
  util::Result<models::CreateOrganizationResponse> created =
      processor_->CreateOrganization(transformer::CreateOrganizationRequestToModel(request));
  if (!created.ok()) return Failure(created.error());
  return contract::Response::Success(
      transformer::CreateOrganizationResponseToContract(*created).ToJson());
}

contract::Response OrganizationServiceImpl::UpdateOrganization(
    const util::Uuid& id, const contract::UpdateOrganizationRequest& request) {
  util::Result<models::OrganizationResponse> updated =
      processor_->UpdateOrganization(id, transformer::UpdateOrganizationRequestToModel(request));
  // Must precede the conversion, which dereferences the result.
  if (!updated.ok()) return Failure(updated.error());
  return contract::Response::Success(transformer::OrganizationModelToContract(*updated).ToJson());
}

contract::Response OrganizationServiceImpl::DeleteOrganization(const util::Uuid& id) {
  // On success there is no record left to return, so a message object stands in for it.
  if (util::Status deleted = processor_->DeleteOrganization(id); !deleted.ok()) {
    return Failure(deleted.error());
  }
  return contract::Response::Success(
      contract::Json{{"message", "Organization deleted successfully"}});
}

// Reads the record by id alone; no caller or scope is passed down.
contract::Response OrganizationServiceImpl::GetOrganizationByID(const util::Uuid& id) {
  util::Result<models::OrganizationResponse> organization = processor_->GetOrganizationByID(id);
  if (!organization.ok()) return Failure(organization.error());
  return contract::Response::Success(
      transformer::OrganizationModelToContract(*organization).ToJson());
}

contract::Response OrganizationServiceImpl::ListOrganizations(
    const contract::ListOrganizationsRequest& request) {
  util::Result<models::ListOrganizationsResponse> list =
      processor_->ListOrganizations(transformer::ListOrganizationsRequestToModel(request));
  // A failed listing answers the error envelope and not an empty list, so the two cases stay
  // distinct.
  if (!list.ok()) return Failure(list.error());
  return contract::Response::Success(
      transformer::ListOrganizationsResponseToContract(*list).ToJson());
}

}  // namespace service
