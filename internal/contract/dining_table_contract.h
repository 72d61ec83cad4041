#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/contract/order_contract.h"
#include "internal/contract/response.h"
#include "internal/util/json_writer.h"
#include "internal/util/result.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace contract {

// Absent numbers read as 0 and an absent outlet as the all-zero UUID, which
// the validator counts as missing.
struct CreateTableRequest {
  util::Uuid outlet_id;
  std::string table_name;
  double position_x = 0;
  double position_y = 0;
  std::optional<std::int64_t> capacity;
  std::optional<Json> metadata;

  static util::Result<CreateTableRequest> FromJson(std::string_view body);
};

// An absent field leaves the stored value unchanged; metadata replaces the
// whole stored object.
struct UpdateTableRequest {
  std::optional<std::string> table_name;
  std::optional<std::string> status;
  std::optional<double> position_x;
  std::optional<double> position_y;
  std::optional<std::int64_t> capacity;
  std::optional<bool> is_active;
  std::optional<Json> metadata;

  static util::Result<UpdateTableRequest> FromJson(std::string_view body);
};

struct OccupyTableRequest {
  util::Uuid order_id;
  std::optional<util::Timestamp> start_time;

  static util::Result<OccupyTableRequest> FromJson(std::string_view body);
};

struct ReleaseTableRequest {
  double payment_amount = 0;

  static util::Result<ReleaseTableRequest> FromJson(std::string_view body);
};

// The list query as the handler read it: texts for the validator, paging
// already settled.
struct ListTablesQuery {
  std::optional<std::string> organization_id;
  std::optional<std::string> outlet_id;
  std::optional<std::string> status;
  std::optional<std::string> is_active;
  std::optional<std::string> search;
  int page = 1;
  int limit = 10;
};

struct TableResponse {
  std::string id;
  std::string organization_id;
  std::string outlet_id;
  std::string table_name;
  std::optional<std::string> start_time;  // left out when absent
  std::string status;
  std::optional<std::string> order_id;  // left out when absent
  double payment_amount = 0;
  double position_x = 0;
  double position_y = 0;
  std::int64_t capacity = 0;
  bool is_active = true;
  Json metadata = Json::object();  // left out when empty
  std::string created_at;
  std::string updated_at;
  std::optional<OrderResponse> order;  // left out unless the linked order was loaded

  void WriteJson(util::JsonWriter& json) const;
};

// The tables as a plain array.
struct TablesResponse {
  std::vector<TableResponse> tables;

  void WriteJson(util::JsonWriter& json) const;
};

struct ListTablesResponse {
  std::vector<TableResponse> tables;
  std::int64_t total_count = 0;
  int page = 1;
  int limit = 10;
  int total_pages = 0;

  void WriteJson(util::JsonWriter& json) const;
};

}  // namespace contract
