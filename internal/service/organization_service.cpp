/*
 * Turns wire requests into models, hands them to the processor and turns what comes back into wire
 * records. Update and lookup both answer a single organization and share one helper, while create
 * and list have result types of their own and make the same error check inline. Deletion has no
 * record to convert and returns the processor's status directly.
 */
#include "internal/service/organization_service.h"

#include "internal/transformer/organization_transformer.h"

namespace service {
namespace {

// The error test has to come first, because the value may be dereferenced only on a successful
// result. A failed model result is rebuilt as a failed wire result from the same error, so the
// transformer never runs on it.
util::Result<contract::OrganizationResponse> OrganizationAnswer(
    const util::Result<models::OrganizationResponse>& organization) {
  if (!organization.ok()) return organization.error();
  return transformer::OrganizationModelToContract(*organization);
}

}  // namespace

util::Result<contract::CreateOrganizationResponse> OrganizationServiceImpl::CreateOrganization(
    const contract::CreateOrganizationRequest& request) {
  util::Result<models::CreateOrganizationResponse> created =
      processor_->CreateOrganization(transformer::CreateOrganizationRequestToModel(request));
  if (!created.ok()) return created.error();
  return transformer::CreateOrganizationResponseToContract(*created);
}

util::Result<contract::OrganizationResponse> OrganizationServiceImpl::UpdateAnyOrganization(
    const util::Uuid& id, const contract::UpdateOrganizationRequest& request) {
  return OrganizationAnswer(processor_->UpdateAnyOrganization(
      id, transformer::UpdateOrganizationRequestToModel(request)));
}

util::Status OrganizationServiceImpl::DeleteAnyOrganization(const util::Uuid& id) {
  return processor_->DeleteAnyOrganization(id);
}

util::Result<contract::OrganizationResponse> OrganizationServiceImpl::GetAnyOrganizationByID(
    const util::Uuid& id) {
  return OrganizationAnswer(processor_->GetAnyOrganizationByID(id));
}

util::Result<contract::ListOrganizationsResponse> OrganizationServiceImpl::ListAllOrganizations(
    const contract::ListOrganizationsRequest& request) {
  util::Result<models::ListOrganizationsResponse> list =
      processor_->ListAllOrganizations(transformer::ListOrganizationsRequestToModel(request));
  if (!list.ok()) return list.error();
  return transformer::ListOrganizationsResponseToContract(*list);
}

}  // namespace service
