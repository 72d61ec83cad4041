#pragma once

#include <string>

#include "internal/appcontext/context.h"
#include "internal/util/uuid.h"

namespace appcontext {

// Who is calling, as the pipeline and the guards learned it.
struct ContextInfo {
  std::string CorrelationID;
  util::Uuid UserID;          // all-zero when absent or unparsable
  util::Uuid OrganizationID;  // the token's organization on guarded routes
  std::string OutletID;       // the client's x_owner_id header, unparsed
  std::string AppVersion;
  std::string AppID;
  std::string AppType;
  std::string Platform;
  std::string DeviceOS;
  std::string UserLocale;
  std::string UserRole;  // empty on unguarded routes
};

ContextInfo FromGinContext(const RequestContext& context);

}  // namespace appcontext
