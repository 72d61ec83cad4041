/*
 * Copies customers field by field from requests into entities and from entities into responses. It
 * validates nothing and touches no storage.
 */
#include "internal/mappers/customer_mapper.h"

namespace mappers {

entities::Customer CreateCustomerRequestToEntity(const models::CreateCustomerRequest& request) {
  entities::Customer customer;
  customer.name = request.name;
  customer.email = request.email;
  customer.phone = request.phone;
  customer.address = request.address;
  customer.is_default = false;
  customer.is_active = true;
  customer.metadata = entities::Metadata::object();
  return customer;
}

void ApplyCustomerUpdate(entities::Customer& customer,
                         const models::UpdateCustomerRequest& request) {
  if (request.name.has_value()) customer.name = *request.name;
  // Email, phone and address stay optional in the entity. An absent field means "unchanged", so an
  // update can replace a stored value but not make it absent again.
  if (request.email.has_value()) customer.email = request.email;
  if (request.phone.has_value()) customer.phone = request.phone;
  if (request.address.has_value()) customer.address = request.address;
  if (request.is_active.has_value()) customer.is_active = *request.is_active;
}

models::CustomerResponse CustomerEntityToResponse(const entities::Customer& customer) {
  // Filled by position: the order must match CustomerResponse, and swapping two fields of the same
  // type would still compile.
  return {customer.id,       customer.organization_id, customer.name,       customer.email,
          customer.phone,    customer.address,         customer.is_default, customer.is_active,
          customer.metadata, customer.created_at,      customer.updated_at};
}

}  // namespace mappers
