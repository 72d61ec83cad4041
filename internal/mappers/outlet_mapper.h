/*
 * Declares the mapping from an outlet row to its API model.
 */
#pragma once

#include "internal/entities/outlet.h"
#include "internal/models/outlet_model.h"

namespace mappers {

models::OutletResponse OutletEntityToModel(const entities::Outlet& outlet);

}  // namespace mappers
