#pragma once

#include <optional>
#include <string>

#include "internal/models/list_page.h"
#include "internal/models/outlet_model.h"
#include "internal/models/user_model.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace models {

// A sign-up: the organization, its admin user and its first outlet.
struct CreateOrganizationRequest {
  std::string organization_name;
  std::optional<std::string> organization_email;
  std::optional<std::string> organization_phone_number;
  std::string plan_type;
  std::string admin_name;
  std::string admin_email;
  std::string admin_password;
  std::string outlet_name;
  std::optional<std::string> outlet_address;
  std::optional<std::string> outlet_timezone;
  std::string outlet_currency;
};

// Every field optional: an absent field leaves the stored value unchanged.
struct UpdateOrganizationRequest {
  std::optional<std::string> name;
  std::optional<std::string> email;
  std::optional<std::string> phone_number;
  std::optional<std::string> plan_type;
};

struct OrganizationResponse {
  util::Uuid id;
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone_number;
  std::string plan_type;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
};

struct CreateOrganizationResponse {
  OrganizationResponse organization;
  UserResponse admin_user;
  OutletResponse default_outlet;
};

// The optional fields are equality filters.
struct ListOrganizationsRequest {
  int page = 1;
  int limit = 10;
  std::optional<std::string> name;
  std::optional<std::string> plan_type;
};

using ListOrganizationsResponse = ListPage<OrganizationResponse>;

}  // namespace models
