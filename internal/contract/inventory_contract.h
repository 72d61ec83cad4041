#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/contract/response.h"
#include "internal/util/result.h"
#include "internal/util/time_util.h"
#include "internal/util/uuid.h"

namespace contract {

// An absent id reads as the all-zero UUID and an absent number as 0, which
// the validator refuses or accepts as the rules say.
struct CreateInventoryRequest {
  util::Uuid outlet_id;
  util::Uuid product_id;
  std::int64_t quantity = 0;
  std::int64_t reorder_level = 0;

  static util::Result<CreateInventoryRequest> FromJson(std::string_view body);
};

// An absent field leaves the stored value unchanged.
struct UpdateInventoryRequest {
  std::optional<std::int64_t> quantity;
  std::optional<std::int64_t> reorder_level;

  static util::Result<UpdateInventoryRequest> FromJson(std::string_view body);
};

// A relative change of one product's stock at one outlet; the reason goes
// into the stock ledger.
struct AdjustInventoryRequest {
  util::Uuid product_id;
  util::Uuid outlet_id;
  std::int64_t delta = 0;
  std::string reason;

  static util::Result<AdjustInventoryRequest> FromJson(std::string_view body);
};

// Built by the handler from the query; an id that does not parse, or a flag
// that is not one, is left absent. The caller's organization is listed.
struct ListInventoryRequest {
  std::optional<util::Uuid> outlet_id;
  std::optional<util::Uuid> product_id;
  std::optional<util::Uuid> category_id;
  std::optional<bool> low_stock_only;
  std::optional<bool> zero_stock_only;
  std::optional<std::string> search;  // absent when empty
  int page = 1;
  int limit = 10;
};

struct InventoryResponse {
  std::string id;
  std::string outlet_id;
  std::string product_id;
  std::int64_t quantity = 0;
  std::int64_t reorder_level = 0;
  bool is_low_stock = false;
  std::string updated_at;  // RFC 3339

  Json ToJson() const;
};

// The rows as a plain array.
Json ToJson(const std::vector<InventoryResponse>& rows);

struct ListInventoryResponse {
  std::vector<InventoryResponse> inventory;
  std::int64_t total_count = 0;
  int page = 1;
  int limit = 10;
  int total_pages = 0;

  Json ToJson() const;
};

// The ledger query. The handler refuses what it cannot read: ids that are
// not UUIDs, dates that are neither YYYY-MM-DD nor RFC 3339. The caller's
// organization is listed.
struct ListInventoryMovementsRequest {
  std::optional<util::Uuid> outlet_id;
  std::optional<util::Uuid> product_id;
  std::optional<std::string> movement_type;
  std::optional<std::string> reference_type;
  std::optional<std::string> search;
  // Inclusive bounds; a date alone stands for its whole day in UTC.
  std::optional<util::Timestamp> date_from;
  std::optional<util::Timestamp> date_to;
  int page = 1;
  int limit = 10;
};

// The order a movement names, as the ledger shows it.
struct MovementOrderResponse {
  std::string id;
  std::string order_number;
  std::string status;
  std::string payment_status;
  double total_amount = 0;

  Json ToJson() const;
};

// The payment a movement names, as the ledger shows it.
struct MovementPaymentResponse {
  std::string id;
  std::string payment_method_id;
  double amount = 0;
  std::string status;

  Json ToJson() const;
};

// One ledger row as stored, with the name of its product (null once the
// product is gone), and the order and payment it names (left out when it
// names none). Quantities are the numeric(12,3) column values.
struct InventoryMovementResponse {
  std::string id;
  std::string organization_id;
  std::string outlet_id;
  std::string item_id;
  std::string item_type;
  std::string movement_type;
  double quantity = 0;
  std::optional<double> previous_quantity;
  std::optional<double> new_quantity;
  double unit_cost = 0;
  double total_cost = 0;
  std::optional<std::string> reference_type;
  std::optional<std::string> reference_id;
  std::optional<std::string> order_id;
  std::optional<std::string> payment_id;
  std::string user_id;
  std::optional<std::string> reason;
  std::optional<std::string> notes;
  Json metadata = Json::object();
  std::string created_at;  // RFC 3339
  std::optional<std::string> product_name;
  std::optional<MovementOrderResponse> order;
  std::optional<MovementPaymentResponse> payment;

  Json ToJson() const;
};

struct ListInventoryMovementsResponse {
  std::vector<InventoryMovementResponse> movements;
  std::int64_t total_count = 0;
  int page = 1;
  int limit = 10;
  int total_pages = 0;

  Json ToJson() const;
};

}  // namespace contract
