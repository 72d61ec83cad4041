#pragma once

#include "internal/contract/analytics_contract.h"
#include "internal/models/analytics_model.h"

namespace transformer {

// Money as JSON numbers, times as RFC 3339, the outlet left out when the
// request named none. An empty list is null, except the profit-and-loss
// series and products, which are [].
contract::AnalyticsResponse PaymentMethodAnalyticsToContract(
    const models::PaymentMethodAnalyticsResponse& report);
contract::AnalyticsResponse SalesAnalyticsToContract(const models::SalesAnalyticsResponse& report);
contract::AnalyticsResponse ProductAnalyticsToContract(
    const models::ProductAnalyticsResponse& report);
contract::AnalyticsResponse DashboardAnalyticsToContract(
    const models::DashboardAnalyticsResponse& report);
contract::AnalyticsResponse ProfitLossAnalyticsToContract(
    const models::ProfitLossAnalyticsResponse& report);

}  // namespace transformer
