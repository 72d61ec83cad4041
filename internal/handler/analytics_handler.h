#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/analytics_service.h"

namespace handler {

// The reports of the caller's organization, read from the query string
// (outlet_id, date_from and date_to as DD-MM-YYYY, group_by or limit).
// Failures answer one error whose entity is the operation
// ("AnalyticsHandler::GetSalesAnalytics"): "invalid_request" for a query
// value that does not read, "internal_error" for any failure of the
// service; both answer 500. Nothing is logged.
class AnalyticsHandler final {
 public:
  explicit AnalyticsHandler(std::shared_ptr<service::AnalyticsService> service)
      : service_(std::move(service)) {}

  void GetPaymentMethodAnalytics(http::Request& request, http::Response& response) const;
  void GetSalesAnalytics(http::Request& request, http::Response& response) const;
  void GetProductAnalytics(http::Request& request, http::Response& response) const;
  void GetDashboardAnalytics(http::Request& request, http::Response& response) const;
  void GetProfitLossAnalytics(http::Request& request, http::Response& response) const;

 private:
  std::shared_ptr<service::AnalyticsService> service_;
};

}  // namespace handler
