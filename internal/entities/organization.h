/*
 * Carries one organization in memory, its outlets held by value, so copying it copies them too.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "internal/entities/outlet.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// PlanType values.
inline constexpr const char* kPlanBasic = "basic";
inline constexpr const char* kPlanPremium = "premium";
inline constexpr const char* kPlanEnterprise = "enterprise";

// A row of "organizations".
struct Organization {
  util::Uuid id;
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone_number;
  // Starts empty, which matches none of the plan constants.
  std::string plan_type;
  util::Timestamp created_at{};
  util::Timestamp updated_at{};

  // Empty means either not loaded or no outlets; the record cannot tell which.
  std::vector<Outlet> outlets;  // loaded only by GetWithOutlets
};

}  // namespace entities
