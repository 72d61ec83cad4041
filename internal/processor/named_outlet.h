#pragma once

#include <optional>

#include "internal/db/database.h"
#include "internal/repository/outlet_repository.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"
#include "internal/util/uuid.h"

namespace processor {

// The outlet a request body names for a row of the scope: none passes;
// an outlet of another organization is not found, like an unknown one, and
// both fail as "outlet not found" (kind not found).
util::Status CheckNamedOutlet(repository::OutletRepository& outlets, db::Executor& executor,
                              const util::OrganizationScope& scope,
                              const std::optional<util::Uuid>& outlet_id);

}  // namespace processor
