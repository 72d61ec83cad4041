#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/contract/response.h"
#include "internal/util/result.h"

namespace contract {

struct OutletResponse {
  std::string id;
  std::string organization_id;
  std::string name;
  std::string address;  // "" when none is stored
  std::string business_type;
  std::string currency;
  double tax_rate = 0;  // a fraction: 0.1 is 10 percent
  bool is_active = true;
  std::string created_at;  // RFC 3339
  std::string updated_at;

  // phone_number is always written as null: outlets store none.
  void WriteJson(util::JsonWriter& json) const;
};

struct ListOutletsResponse {
  std::vector<OutletResponse> outlets;
  std::int64_t total_count = 0;
  int page = 1;
  int limit = 10;
  int total_pages = 1;

  void WriteJson(util::JsonWriter& json) const;
};

// Built by the handler from the query; the caller's organization is listed.
struct ListOutletsRequest {
  int page = 1;
  int limit = 10;
  std::optional<std::string> search;
  std::optional<std::string> business_type;  // checked only: outlets store none
  std::optional<bool> is_active;
};

// Any organization_id the body names is ignored: the caller's outlet is changed.
struct UpdateOutletRequest {
  std::optional<std::string> name;
  std::optional<std::string> address;
  std::optional<std::string> phone_number;  // checked only: outlets store none
  std::optional<double> tax_rate;
  std::optional<bool> is_active;

  static util::Result<UpdateOutletRequest> FromJson(std::string_view body);
};

}  // namespace contract
