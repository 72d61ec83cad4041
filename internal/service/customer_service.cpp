/*
 * Carries customer calls from the wire records to the processor and back. Requests are converted
 * to models on the way in, and Wire converts each single-customer result on the way out. Errors
 * are returned as typed results rather than rendered into an envelope, so the caller still sees
 * the whole error. Deletion has nothing to convert and returns the processor's status directly.
 */
#include "internal/service/customer_service.h"

#include "internal/transformer/customer_transformer.h"

namespace service {
namespace {

// Shared last step of every operation that yields one customer.
util::Result<contract::CustomerResponse> Wire(
    const util::Result<models::CustomerResponse>& customer) {
  // The two Result types differ in their payload, so a failed one can't be returned as it is; its
  // error is lifted out and put unchanged into the new type.
  if (!customer.ok()) return customer.error();
  return transformer::CustomerModelToResponse(*customer);
}

}  // namespace

util::Result<contract::CustomerResponse> CustomerServiceImpl::CreateCustomer(
    const contract::CreateCustomerRequest& request, const util::Uuid& organization_id) {
  return Wire(processor_->CreateCustomer(transformer::CreateCustomerRequestToModel(request),
                                         organization_id));
}

// No conversion is needed in either direction: the arguments are plain ids and the result is a
// bare status.
util::Status CustomerServiceImpl::DeleteCustomer(const util::Uuid& customer_id,
                                                 const util::Uuid& organization_id) {
  return processor_->DeleteCustomer(customer_id, organization_id);
}

util::Result<contract::CustomerResponse> CustomerServiceImpl::EnsureDefaultCustomer(
    const util::Uuid& organization_id) {
  return Wire(processor_->EnsureDefaultCustomer(organization_id));
}

util::Result<contract::CustomerResponse> CustomerServiceImpl::GetCustomer(
    const util::Uuid& customer_id, const util::Uuid& organization_id) {
  return Wire(processor_->GetCustomer(customer_id, organization_id));
}

util::Result<contract::CustomerResponse> CustomerServiceImpl::GetDefaultCustomer(
    const util::Uuid& organization_id) {
  return Wire(processor_->GetDefaultCustomer(organization_id));
}

util::Result<contract::PaginatedCustomerResponse> CustomerServiceImpl::ListCustomers(
    const contract::ListCustomersRequest& request, const util::Uuid& organization_id) {
  util::Result<models::PaginatedCustomers> list =
      processor_->ListCustomers(transformer::ListCustomersRequestToModel(request), organization_id);
  // A page has its own model and wire types, so this path repeats the check made in Wire instead
  // of calling it.
  if (!list.ok()) return list.error();
  return transformer::PaginatedCustomersToResponse(*list);
}

util::Result<contract::CustomerResponse> CustomerServiceImpl::SetDefaultCustomer(
    const util::Uuid& customer_id, const util::Uuid& organization_id) {
  return Wire(processor_->SetDefaultCustomer(customer_id, organization_id));
}

util::Result<contract::CustomerResponse> CustomerServiceImpl::UpdateCustomer(
    const util::Uuid& customer_id, const util::Uuid& organization_id,
    const contract::UpdateCustomerRequest& request) {
  // The customer to change is named by the id argument, which travels beside the converted model.
  return Wire(processor_->UpdateCustomer(customer_id, organization_id,
                                         transformer::UpdateCustomerRequestToModel(request)));
}

}  // namespace service
