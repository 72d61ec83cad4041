#pragma once

#include <optional>
#include <string>

#include "internal/util/organization_scope.h"
#include "internal/util/uuid.h"

namespace appcontext {

// The authenticated user of a guarded request, as the authentication guard
// read it from the database at this request.
struct Caller {
  util::Uuid user_id;
  util::Uuid organization_id;           // all-zero for a superadmin, who belongs to none
  std::optional<util::Uuid> outlet_id;  // the user's own outlet, when tied to one
  std::string role;

  // The organization every operation of this request stays in.
  util::OrganizationScope scope() const { return util::OrganizationScope(organization_id); }
};

}  // namespace appcontext
