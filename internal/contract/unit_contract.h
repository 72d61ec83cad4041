#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/contract/response.h"
#include "internal/entities/unit.h"
#include "internal/util/result.h"
#include "internal/util/uuid.h"

namespace contract {

// Decoded as sent and passed down unchanged; no field rule is applied.
struct CreateUnitRequest {
  util::Uuid organization_id;  // decoded, never used: the unit joins the caller's scope
  std::optional<util::Uuid> outlet_id;
  std::string name;
  std::optional<std::string> abbreviation;
  bool is_active = false;

  static util::Result<CreateUnitRequest> FromJson(std::string_view body);
};

// Every field replaces the stored one: an absent outlet or abbreviation
// becomes null, an absent name empty, an absent flag false.
struct UpdateUnitRequest {
  std::optional<util::Uuid> outlet_id;
  std::string name;
  std::optional<std::string> abbreviation;
  bool is_active = false;

  static util::Result<UpdateUnitRequest> FromJson(std::string_view body);
};

struct UnitResponse {
  std::string id;
  std::string organization_id;
  std::optional<std::string> outlet_id;  // null when absent
  std::string name;
  std::optional<std::string> abbreviation;  // null when absent
  bool is_active = false;
  std::string created_at;  // RFC 3339
  std::string updated_at;

  Json ToJson() const;
};

UnitResponse UnitEntityToResponse(const entities::Unit& unit);

}  // namespace contract
