#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "internal/contract/response.h"
#include "internal/contract/unit_contract.h"
#include "internal/entities/ingredient.h"
#include "internal/util/result.h"
#include "internal/util/uuid.h"

namespace contract {

// Decoded as sent and passed down unchanged; no field rule is applied. Cost
// and stock are JSON numbers; absent ones and absent flags are 0 and false.
struct CreateIngredientRequest {
  util::Uuid organization_id;  // decoded, never used: the ingredient joins the caller's scope
  std::optional<util::Uuid> outlet_id;
  std::string name;
  util::Uuid unit_id;
  double cost = 0;
  double stock = 0;
  bool is_semi_finished = false;
  bool is_active = false;
  std::optional<Json> metadata;  // an object; absent is stored as SQL NULL

  static util::Result<CreateIngredientRequest> FromJson(std::string_view body);
};

// Every field replaces the stored one: absent becomes null, empty, 0 or false.
struct UpdateIngredientRequest {
  std::optional<util::Uuid> outlet_id;
  std::string name;
  util::Uuid unit_id;
  double cost = 0;
  double stock = 0;
  bool is_semi_finished = false;
  bool is_active = false;
  std::optional<Json> metadata;

  static util::Result<UpdateIngredientRequest> FromJson(std::string_view body);
};

struct IngredientResponse {
  std::string id;
  std::string organization_id;
  std::optional<std::string> outlet_id;  // null when absent
  std::string name;
  std::string unit_id;
  double cost = 0;
  double stock = 0;
  bool is_semi_finished = false;
  bool is_active = false;
  std::optional<Json> metadata;  // null when none is stored
  std::string created_at;        // RFC 3339
  std::string updated_at;
  std::optional<UnitResponse> unit;  // left out when the unit is missing

  Json ToJson() const;
};

IngredientResponse IngredientEntityToResponse(const entities::Ingredient& ingredient);

}  // namespace contract
