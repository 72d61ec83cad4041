/*
 * Copies client headers into the request context before the rest of the chain runs. The values are
 * the client's own claims: on guarded routes RequireAuth later replaces the organization id with
 * the caller's.
 */
#include "internal/middleware/global_middleware.h"

namespace middleware {

http::Middleware PopulateContext() {
  return [](http::Request& request, http::Response& /*response*/, const http::Next& next) {
    using Key = appcontext::RequestContext::Key;
    const http::Headers& headers = request.headers;
    auto& context = request.context;
    context.Set(Key::kAppID, std::string(headers.Get("x-appid")));
    context.Set(Key::kAppVersion, std::string(headers.Get("x-appversion")));
    context.Set(Key::kAppType, std::string(headers.Get("X-AppType")));
    context.Set(Key::kOrganizationID, std::string(headers.Get("x_organization_id")));
    context.Set(Key::kOutletID, std::string(headers.Get("x_owner_id")));
    context.Set(Key::kDeviceOS, std::string(headers.Get("X-DeviceOS")));
    context.Set(Key::kPlatform, std::string(headers.Get("X-Platform")));
    // The first non-empty header wins: without x-user-locale, an accept-language of
    // "en-US,en;q=0.9" is stored whole, not parsed.
    std::string_view locale = headers.Get("x-user-locale");
    if (locale.empty()) locale = headers.Get("accept-language");
    if (locale.empty()) locale = headers.Get("locale");
    context.Set(Key::kUserLocale, std::string(locale));
    next();
  };
}

}  // namespace middleware
