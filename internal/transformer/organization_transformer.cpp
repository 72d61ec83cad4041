/*
 * Converts organization requests into model structs and organizations into API answers. Sign-up is
 * the widest case: one flat request carries the organization, its admin and its first outlet, and
 * the answer is put together from three nested results. The user and outlet parts are delegated to
 * their own transformers, so those shapes stay the same as elsewhere except where this code
 * adjusts them afterwards.
 */
#include "internal/transformer/organization_transformer.h"

#include "internal/transformer/outlet_transformer.h"
#include "internal/transformer/user_transformer.h"

namespace transformer {

models::CreateOrganizationRequest CreateOrganizationRequestToModel(
    const contract::CreateOrganizationRequest& request) {
  models::CreateOrganizationRequest out;
  out.organization_name = request.organization_name;
  out.organization_email = request.organization_email;
  out.organization_phone_number = request.organization_phone_number;
  out.plan_type = request.plan_type;
  out.admin_name = request.admin_name;
  out.admin_email = request.admin_email;
  // The password is copied as received; no hashing happens in this step, so the model still holds
  // it in plain text and should not be logged.
  out.admin_password = request.admin_password;
  out.outlet_name = request.outlet_name;
  out.outlet_address = request.outlet_address;
  out.outlet_timezone = request.outlet_timezone;
  out.outlet_currency = request.outlet_currency;
  return out;
}

models::UpdateOrganizationRequest UpdateOrganizationRequestToModel(
    const contract::UpdateOrganizationRequest& request) {
  models::UpdateOrganizationRequest out;
  out.name = request.name;
  out.email = request.email;
  out.phone_number = request.phone_number;
  out.plan_type = request.plan_type;
  return out;
}

models::ListOrganizationsRequest ListOrganizationsRequestToModel(
    const contract::ListOrganizationsRequest& request) {
  models::ListOrganizationsRequest out;
  out.page = request.page;
  out.limit = request.limit;
  // The request's search term and the model's name filter are the same value under two names.
  out.name = request.search;
  out.plan_type = request.plan_type;
  return out;
}

contract::OrganizationResponse OrganizationModelToContract(
    const models::OrganizationResponse& organization) {
  contract::OrganizationResponse out;
  out.id = organization.id.ToString();
  out.name = organization.name;
  out.email = organization.email;
  out.phone_number = organization.phone_number;
  out.plan_type = organization.plan_type;
  out.created_at = util::FormatRfc3339(organization.created_at);
  out.updated_at = util::FormatRfc3339(organization.updated_at);
  return out;
}

contract::CreateOrganizationResponse CreateOrganizationResponseToContract(
    const models::CreateOrganizationResponse& created) {
  contract::CreateOrganizationResponse out;
  // The three parts are converted independently of one another, so their order does not matter.
  out.organization = OrganizationModelToContract(created.organization);
  out.admin_user = UserModelToContract(created.admin_user);
  out.default_outlet = OutletModelToContract(created.default_outlet);
  // Has to come after the assignment above, because OutletModelToContract fills in "restaurant"
  // and would overwrite an earlier clear.
  out.default_outlet.business_type.clear();  // the sign-up answer names no business type
  return out;
}

contract::ListOrganizationsResponse ListOrganizationsResponseToContract(
    const models::ListOrganizationsResponse& list) {
  contract::ListOrganizationsResponse out;
  for (const models::OrganizationResponse& organization : list.items) {
    out.organizations.push_back(OrganizationModelToContract(organization));
  }
  // The total covers more than this page: with 45 matches and a limit of 20, it stays 45 while the
  // list holds at most 20.
  out.total_count = list.total;
  out.page = list.page;
  out.limit = list.limit;
  out.total_pages = list.total_pages;
  return out;
}

}  // namespace transformer
