#pragma once

#include <utility>

#include "internal/contract/response.h"

namespace contract {

// A report as the wire carries it: PaymentMethodAnalyticsResponse,
// SalesAnalyticsResponse, ProductAnalyticsResponse,
// DashboardAnalyticsResponse or ProfitLossAnalyticsResponse, written by the
// analytics transformer with their keys in order. The reports have no
// request bodies and are never read back, so the wire form is only written.
struct AnalyticsResponse {
  Json body;

  Json ToJson() const& { return body; }
  Json ToJson() && { return std::move(body); }
};

}  // namespace contract
