#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "internal/appcontext/caller.h"

namespace appcontext {

// The values a request carries from the pipeline and the guards to the
// handlers. Keys are private to this type, so nothing else can collide with
// them; a later store under a key hides the earlier value.
class RequestContext {
 public:
  enum class Key {
    kCorrelationID,
    kAppID,
    kAppVersion,
    kAppType,
    kOrganizationID,
    kOutletID,
    kDeviceOS,
    kPlatform,
    kUserLocale,
    kUserID,
    kUserRole,
    kCount,
  };

  void Set(Key key, std::string value) {
    values_[static_cast<std::size_t>(key)] = std::move(value);
  }
  const std::string& Get(Key key) const { return values_[static_cast<std::size_t>(key)]; }

  // Stored once by the authentication guard.
  void SetCaller(Caller caller) { caller_ = std::move(caller); }
  // The authenticated caller. A handler behind no authentication guard has
  // none: asking is a wiring fault and throws, so it can never run as the
  // all-zero organization.
  const Caller& caller() const {
    if (!caller_.has_value()) {
      throw std::logic_error("no authenticated caller: the route is mounted without RequireAuth");
    }
    return *caller_;
  }

  // The key's name as it appears in log fields ("CorrelationID", "OrganizationIDKey", ...).
  static std::string_view Name(Key key);

 private:
  std::array<std::string, static_cast<std::size_t>(Key::kCount)> values_;
  std::optional<Caller> caller_;
};

}  // namespace appcontext
