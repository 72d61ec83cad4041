#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/entities/json_columns.h"
#include "internal/entities/order.h"
#include "internal/util/money.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace entities {

// Dining-table statuses, the exact texts stored in status.
inline constexpr std::string_view kTableStatusAvailable = "available";
inline constexpr std::string_view kTableStatusOccupied = "occupied";
inline constexpr std::string_view kTableStatusReserved = "reserved";
inline constexpr std::string_view kTableStatusCleaning = "cleaning";
inline constexpr std::string_view kTableStatusMaintenance = "maintenance";

// One of the five statuses above.
inline bool IsTableStatus(std::string_view status) {
  return status == kTableStatusAvailable || status == kTableStatusOccupied ||
         status == kTableStatusReserved || status == kTableStatusCleaning ||
         status == kTableStatusMaintenance;
}

// A row of "tables": a seat group of one outlet, occupied with an order and
// released with the amount paid.
struct DiningTable {
  util::Uuid id;
  util::Uuid organization_id;
  util::Uuid outlet_id;
  std::string table_name;                     // not unique
  std::optional<util::Timestamp> start_time;  // when the current occupation began
  std::string status;
  std::optional<util::Uuid> order_id;  // the order occupying the table
  util::Money payment_amount;          // given at the last release
  double position_x = 0;               // on the floor plan, stored to two decimals
  double position_y = 0;
  std::int64_t capacity = 4;
  bool is_active = true;
  Metadata metadata = Metadata::object();
  util::Timestamp created_at{};
  util::Timestamp updated_at{};

  // Relation, filled only by the reads that say so.
  std::optional<Order> order;

  bool CanBeOccupied() const {
    return status == kTableStatusAvailable || status == kTableStatusCleaning;
  }
};

}  // namespace entities
