/*
 * Gives each context key its fixed log name; the spellings follow no single pattern, so a new key
 * needs its own case.
 */
#include "internal/appcontext/context.h"

namespace appcontext {

std::string_view RequestContext::Name(Key key) {
  switch (key) {
    case Key::kCorrelationID:
      return "CorrelationID";
    case Key::kAppID:
      return "AppID";
    case Key::kAppVersion:
      return "AppVersion";
    case Key::kAppType:
      return "AppType";
    case Key::kOrganizationID:
      return "OrganizationIDKey";
    case Key::kOutletID:
      return "OutletID";
    case Key::kDeviceOS:
      return "deviceOS";
    case Key::kPlatform:
      return "platform";
    case Key::kUserLocale:
      return "userLocale";
    case Key::kUserID:
      return "UserID";
    case Key::kUserRole:
      return "userRole";
    // kCount sizes the value array and is no key. Having no default lets compilers that check enum
    // switches report a key without a name.
    case Key::kCount:
      break;
  }
  return "";
}

}  // namespace appcontext
