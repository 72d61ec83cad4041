/*
 * Copies a request's context values into one plain struct that no longer depends on the
 * RequestContext.
 */
#include "internal/appcontext/context_info.h"

namespace appcontext {

ContextInfo FromGinContext(const RequestContext& context) {
  using Key = RequestContext::Key;
  ContextInfo info;
  info.CorrelationID = context.Get(Key::kCorrelationID);
  // The context holds texts, so ids are parsed here; a key never set is an empty text and yields
  // the all-zero UUID, not an error.
  info.UserID = util::Uuid::ParseOrNil(context.Get(Key::kUserID));
  info.OutletID = context.Get(Key::kOutletID);
  info.OrganizationID = util::Uuid::ParseOrNil(context.Get(Key::kOrganizationID));
  info.AppVersion = context.Get(Key::kAppVersion);
  info.AppID = context.Get(Key::kAppID);
  info.AppType = context.Get(Key::kAppType);
  info.Platform = context.Get(Key::kPlatform);
  info.DeviceOS = context.Get(Key::kDeviceOS);
  info.UserLocale = context.Get(Key::kUserLocale);
  info.UserRole = context.Get(Key::kUserRole);
  return info;
}

}  // namespace appcontext
