/*
 * Puts the wire format around the customer processor: requests are converted on the way in, and
 * models on the way out. Wire finishes every call that yields a single customer, the list has its
 * own converter, and deletion needs none. Whether a customer exists or may be changed is not
 * decided here; such outcomes arrive as the processor's result.
 */
#include "internal/service/customer_service.h"

#include "internal/transformer/customer_transformer.h"

namespace service {
namespace {

// The one place where a single customer becomes a wire record, so a change here reaches create,
// get, update and the default customer calls alike. The error check comes first because a failed
// result has no customer to dereference.
util::Result<contract::CustomerResponse> Wire(
    const util::Result<models::CustomerResponse>& customer) {
  if (!customer.ok()) return customer.error();
  return transformer::CustomerModelToResponse(*customer);
}

}  // namespace

util::Result<contract::CustomerResponse> CustomerServiceImpl::CreateCustomer(
    const util::OrganizationScope& scope, const contract::CreateCustomerRequest& request) {
  return Wire(
      processor_->CreateCustomer(scope, transformer::CreateCustomerRequestToModel(request)));
}

util::Status CustomerServiceImpl::DeleteCustomer(const util::OrganizationScope& scope,
                                                 const util::Uuid& customer_id) {
  return processor_->DeleteCustomer(scope, customer_id);
}

util::Result<contract::CustomerResponse> CustomerServiceImpl::EnsureDefaultCustomer(
    const util::OrganizationScope& scope) {
  // No request to convert: the scope alone is the input, and the customer that comes back takes
  // the same path as one fetched by id.
  return Wire(processor_->EnsureDefaultCustomer(scope));
}

util::Result<contract::CustomerResponse> CustomerServiceImpl::GetCustomer(
    const util::OrganizationScope& scope, const util::Uuid& customer_id) {
  return Wire(processor_->GetCustomer(scope, customer_id));
}

util::Result<contract::CustomerResponse> CustomerServiceImpl::GetDefaultCustomer(
    const util::OrganizationScope& scope) {
  return Wire(processor_->GetDefaultCustomer(scope));
}

util::Result<contract::PaginatedCustomerResponse> CustomerServiceImpl::ListCustomers(
    const util::OrganizationScope& scope, const contract::ListCustomersRequest& request) {
  // The list result is kept in a local because it is read twice, once for its error and once for
  // its value. A failure returns before the page is converted.
  util::Result<models::PaginatedCustomers> list =
      processor_->ListCustomers(scope, transformer::ListCustomersRequestToModel(request));
  if (!list.ok()) return list.error();
  return transformer::PaginatedCustomersToResponse(*list);
}

util::Result<contract::CustomerResponse> CustomerServiceImpl::SetDefaultCustomer(
    const util::OrganizationScope& scope, const util::Uuid& customer_id) {
  return Wire(processor_->SetDefaultCustomer(scope, customer_id));
}

util::Result<contract::CustomerResponse> CustomerServiceImpl::UpdateCustomer(
    const util::OrganizationScope& scope, const util::Uuid& customer_id,
    const contract::UpdateCustomerRequest& request) {
  return Wire(processor_->UpdateCustomer(scope, customer_id,
                                         transformer::UpdateCustomerRequestToModel(request)));
}

}  // namespace service
