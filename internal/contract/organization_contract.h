/*
 * Declares the records for creating, updating and listing organizations. Create and update
 * requests are filled from a body by FromJson, while the list request has no decoder. Responses
 * are plain data, filled first and then written. The create answer writes to a JsonWriter, as its
 * outlet does, and the others return Json.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/contract/outlet_contract.h"
#include "internal/contract/response.h"
#include "internal/contract/user_contract.h"
#include "internal/util/result.h"

namespace contract {

// One body describes three things: the organization, its admin user and its first outlet, which
// come back together in CreateOrganizationResponse.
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

  static util::Result<CreateOrganizationRequest> FromJson(std::string_view body);
};

// With all fields optional, a body of {} or null decodes without error into a request that names
// no change.
struct UpdateOrganizationRequest {
  std::optional<std::string> name;
  std::optional<std::string> email;
  std::optional<std::string> phone_number;
  std::optional<std::string> plan_type;

  static util::Result<UpdateOrganizationRequest> FromJson(std::string_view body);
};

// Built by the handler from the query.
struct ListOrganizationsRequest {
  int page = 1;
  int limit = 10;
  std::optional<std::string> search;  // the exact name
  std::optional<std::string> plan_type;
};

struct OrganizationResponse {
  std::string id;
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone_number;
  std::string plan_type;
  std::string created_at;  // RFC 3339
  std::string updated_at;

  Json ToJson() const;
};

struct CreateOrganizationResponse {
  OrganizationResponse organization;
  UserResponse admin_user;
  OutletResponse default_outlet;

  void WriteJson(util::JsonWriter& json) const;
};

// ToJson copies the paging numbers as set: it neither computes total_pages nor compares
// total_count with the size of the list.
struct ListOrganizationsResponse {
  std::vector<OrganizationResponse> organizations;
  std::int64_t total_count = 0;
  int page = 1;
  int limit = 10;
  int total_pages = 0;

  Json ToJson() const;
};

}  // namespace contract
