/*
 * Copies customer data field by field between the API's contract structs and the model structs.
 * Requests go inward as they came, with nothing validated or defaulted on the way. Results go
 * outward with ids and timestamps turned into text, and the page conversion runs each row through
 * the single-customer one, so both answers show a customer in the same form.
 */
#include "internal/transformer/customer_transformer.h"

namespace transformer {

models::CreateCustomerRequest CreateCustomerRequestToModel(
    const contract::CreateCustomerRequest& request) {
  // Values are matched by position, so this order must follow the field order of the model struct.
  return {request.name, request.email, request.phone, request.address};
}

models::UpdateCustomerRequest UpdateCustomerRequestToModel(
    const contract::UpdateCustomerRequest& request) {
  return {request.name, request.email, request.phone, request.address, request.is_active};
}

models::ListCustomersQuery ListCustomersRequestToModel(
    const contract::ListCustomersRequest& request) {
  return {request.page,       request.limit,   request.search,    request.is_active,
          request.is_default, request.sort_by, request.sort_order};
}

contract::CustomerResponse CustomerModelToResponse(const models::CustomerResponse& customer) {
  contract::CustomerResponse out;
  out.id = customer.id.ToString();
  out.organization_id = customer.organization_id.ToString();
  out.name = customer.name;
  out.email = customer.email;
  out.phone = customer.phone;
  out.address = customer.address;
  out.is_default = customer.is_default;
  out.is_active = customer.is_active;
  out.metadata = customer.metadata;
  out.created_at = util::FormatRfc3339(customer.created_at);
  out.updated_at = util::FormatRfc3339(customer.updated_at);
  return out;
}

contract::PaginatedCustomerResponse PaginatedCustomersToResponse(
    const models::PaginatedCustomers& list) {
  contract::PaginatedCustomerResponse out;
  out.data.reserve(list.items.size());
  for (const models::CustomerResponse& customer : list.items) {
    out.data.push_back(CustomerModelToResponse(customer));
  }
  // Copied from the model, not counted from the rows: total may exceed the number of customers on
  // this page.
  out.total_count = list.total;
  out.page = list.page;
  out.limit = list.limit;
  out.total_pages = list.total_pages;
  return out;
}

}  // namespace transformer
