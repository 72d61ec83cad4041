#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "internal/models/list_page.h"
#include "internal/models/order_model.h"
#include "internal/util/money.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace models {

// The organization is the scope the table is created in.
struct CreateTableRequest {
  util::Uuid outlet_id;
  std::string table_name;
  double position_x = 0;
  double position_y = 0;
  std::int64_t capacity = 0;
  nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
};

// Every field optional: an absent field leaves the stored value unchanged.
struct UpdateTableRequest {
  std::optional<std::string> table_name;
  std::optional<std::string> status;  // one of the table statuses
  std::optional<double> position_x;
  std::optional<double> position_y;
  std::optional<std::int64_t> capacity;
  std::optional<bool> is_active;
  std::optional<nlohmann::ordered_json> metadata;  // replaces the stored object
};

struct OccupyTableRequest {
  util::Uuid order_id;
  util::Timestamp start_time{};
};

struct ReleaseTableRequest {
  util::Money payment_amount;
};

// The tables of the scope; the optional fields narrow the list. Any
// organization the query names is left out: the scope is listed.
struct ListTablesRequest {
  std::optional<util::Uuid> outlet_id;
  std::optional<std::string> status;
  std::optional<bool> is_active;
  std::optional<std::string> search;  // part of the name, any letter case
  int page = 1;
  int limit = 10;
};

struct TableResponse {
  util::Uuid id;
  util::Uuid organization_id;
  util::Uuid outlet_id;
  std::string table_name;
  std::optional<util::Timestamp> start_time;
  std::string status;
  std::optional<util::Uuid> order_id;
  util::Money payment_amount;
  double position_x = 0;
  double position_y = 0;
  std::int64_t capacity = 0;
  bool is_active = true;
  nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
  util::Timestamp created_at{};
  util::Timestamp updated_at{};
  std::optional<OrderResponse> order;  // when the linked order was loaded
};

using ListTablesResponse = ListPage<TableResponse>;

}  // namespace models
