/*
 * Copies an organization row into its API model field by field; a new model field keeps its
 * default until it is assigned here.
 */
#include "internal/mappers/organization_mapper.h"

namespace mappers {

models::OrganizationResponse OrganizationEntityToModel(const entities::Organization& organization) {
  models::OrganizationResponse out;
  out.id = organization.id;
  out.name = organization.name;
  out.email = organization.email;
  out.phone_number = organization.phone_number;
  out.plan_type = organization.plan_type;
  out.created_at = organization.created_at;
  out.updated_at = organization.updated_at;
  return out;
}

}  // namespace mappers
