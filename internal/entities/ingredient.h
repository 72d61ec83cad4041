#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "internal/entities/json_columns.h"
#include "internal/entities/unit.h"
#include "internal/util/money.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// Stock is a quantity in the ingredient's unit, not money: numeric(10,2),
// held in hundredths of the unit.
inline constexpr int kIngredientStockScale = 2;

// A row of "ingredients", and the domain record of an ingredient. Cost is an
// amount, numeric(10,2).
struct Ingredient {
  util::Uuid id;
  util::Uuid organization_id;
  std::optional<util::Uuid> outlet_id;
  std::string name;
  util::Uuid unit_id;
  util::Money cost;        // per unit
  std::int64_t stock = 0;  // in kIngredientStockScale units
  bool is_semi_finished = false;
  bool is_active = false;
  std::optional<Metadata> metadata;  // none: SQL NULL
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
  // Joined on reads; none when unit_id names no unit.
  std::optional<Unit> unit;
};

}  // namespace entities
