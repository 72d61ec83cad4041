/*
 * Converts payment methods from create requests to entities and from entities to responses, and
 * applies partial updates in place.
 */
#include "internal/mappers/payment_method_mapper.h"

namespace mappers {

entities::PaymentMethod CreatePaymentMethodRequestToEntity(
    const models::CreatePaymentMethodRequest& request) {
  entities::PaymentMethod method;
  method.name = request.name;
  method.type = request.type;
  method.processor = request.processor;
  method.configuration = request.configuration;
  // Leaving the flag out makes the method active; an explicit false is kept.
  method.is_active = request.is_active.value_or(true);
  return method;
}

models::PaymentMethodResponse PaymentMethodEntityToResponse(const entities::PaymentMethod& method) {
  // Positional, so a field added to the response must be added here at the same place.
  return {method.id,        method.organization_id, method.name,
          method.type,      method.processor,       method.configuration,
          method.is_active, method.created_at,      method.updated_at};
}

void UpdatePaymentMethodEntityFromRequest(entities::PaymentMethod& method,
                                          const models::UpdatePaymentMethodRequest& request) {
  if (request.name.has_value()) method.name = *request.name;
  if (request.type.has_value()) method.type = *request.type;
  // The processor is optional in the entity too; an update can replace it but not remove it, since
  // absent means unchanged.
  if (request.processor.has_value()) method.processor = request.processor;
  if (request.configuration.has_value()) method.configuration = *request.configuration;
  if (request.is_active.has_value()) method.is_active = *request.is_active;
}

}  // namespace mappers
