/*
 * Copies a request's context values into log fields and adds the method name, giving a logger
 * whose lines can be tied to that request.
 */
#include "internal/logger/context_logger.h"

namespace logger {

Fields LogFields(const appcontext::RequestContext& context) {
  using Key = appcontext::RequestContext::Key;
  Fields fields;
  for (const Key key :
       {Key::kCorrelationID, Key::kOrganizationID, Key::kOutletID, Key::kAppVersion, Key::kAppID,
        Key::kAppType, Key::kUserID, Key::kPlatform, Key::kDeviceOS, Key::kUserLocale}) {
    // A field is added for each listed key without testing the value, so lines keep the same set
    // of keys.
    fields.emplace_back(std::string(appcontext::RequestContext::Name(key)), context.Get(key));
  }
  return fields;
}

ContextLogger NewContextLogger(const appcontext::RequestContext& context,
                               std::string_view method_name) {
  Fields fields = LogFields(context);
  fields.emplace_back("Method", std::string(method_name));
  return ContextLogger(Entry(std::move(fields)));
}

}  // namespace logger
