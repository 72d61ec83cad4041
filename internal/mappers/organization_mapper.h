/*
 * Declares the mapping from an organization row to its API model.
 */
#pragma once

#include "internal/entities/organization.h"
#include "internal/models/organization_model.h"

namespace mappers {

models::OrganizationResponse OrganizationEntityToModel(const entities::Organization& organization);

}  // namespace mappers
