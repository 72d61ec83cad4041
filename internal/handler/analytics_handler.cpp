/*
 * Answers report requests by turning the query string into a time window with an optional outlet,
 * handing it to service_ with the caller's scope, and writing the result or one error. The payment
 * method, sales and product reports read their dates through ReadDaysWindow, while the dashboard
 * and profit and loss reports use ReadWindow as it stands. A query value that fails is answered
 * through Fail before the service is called. Service results, good or bad, leave through Answer.
 */
#include "internal/handler/analytics_handler.h"

#include <chrono>
#include <optional>
#include <string>

#include "internal/handler/failure_answers.h"
#include "internal/handler/order_answers.h"
#include "internal/handler/query_params.h"

namespace handler {
namespace {

using order_answers::Fail;
using order_answers::kInvalidRequest;
using order_answers::ServiceFailures;

// Each name goes out as the entity of its report's errors, so changing the text changes what
// clients receive.
constexpr std::string_view kPaymentMethods = "AnalyticsHandler::GetPaymentMethodAnalytics";
constexpr std::string_view kSales = "AnalyticsHandler::GetSalesAnalytics";
constexpr std::string_view kProducts = "AnalyticsHandler::GetProductAnalytics";
constexpr std::string_view kDashboard = "AnalyticsHandler::GetDashboardAnalytics";
constexpr std::string_view kProfitLoss = "AnalyticsHandler::GetProfitLossAnalytics";

// A day-first date, DD-MM-YYYY, as midnight UTC at the start of that day.
util::Result<util::Timestamp> ParseDayFirst(const std::string& text) {
  constexpr std::size_t kLength = 10;
  // The length is tested first, so the fixed positions below exist. "05-03-2024" is rearranged to
  // "2024-03-05", and util::ParseDate then decides whether that is a real date.
  if (text.size() == kLength && text[2] == '-' && text[5] == '-') {
    const std::string year_first =
        text.substr(6, 4) + "-" + text.substr(3, 2) + "-" + text.substr(0, 2);
    if (std::optional<util::Timestamp> day = util::ParseDate(year_first)) return *day;
  }
  return util::Error("cannot parse \"" + text + "\" as a date written DD-MM-YYYY");
}

// The query values every report reads. The caller's organization is the
// scope, whatever the query names.
struct WindowQuery {
  models::AnalyticsWindow window;
  // The texts are kept beside the parsed dates because an unset date alone cannot tell a missing
  // value from an unreadable one.
  std::optional<std::string> date_from_text;
  std::optional<std::string> date_to_text;
};

// The outlet and the dates: an outlet_id that is not a UUID fails; a date
// that does not read stays unset.
util::Result<WindowQuery> ReadWindow(const http::Request& request) {
  WindowQuery query;
  if (std::optional<std::string> outlet = NonEmptyQuery(request, "outlet_id")) {
    query.window.outlet_id = util::Uuid::Parse(*outlet);
    if (!query.window.outlet_id.has_value()) return util::Error(util::Uuid::ParseFailure(*outlet));
  }
  query.date_from_text = NonEmptyQuery(request, "date_from");
  query.date_to_text = NonEmptyQuery(request, "date_to");
  // Each pair ties a text to the window field it fills. The pointers lead into query itself, so a
  // parsed day lands directly in the value returned below.
  for (const auto& [text, target] : {std::pair{&query.date_from_text, &query.window.date_from},
                                     std::pair{&query.date_to_text, &query.window.date_to}}) {
    if (!text->has_value()) continue;
    util::Result<util::Timestamp> day = ParseDayFirst(**text);
    if (day.ok()) *target = *day;
  }
  return query;
}

// The reports of whole days: the same date twice means that whole day.
util::Result<models::AnalyticsWindow> ReadDaysWindow(const http::Request& request) {
  util::Result<WindowQuery> query = ReadWindow(request);
  if (!query.ok()) return query.error();
  models::AnalyticsWindow& window = query->window;
  // With 05-03-2024 given twice, the window runs from 5 March 00:00 to 6 March 00:00. Two
  // different dates pass unchanged, so a date_to of 05-03-2024 stays at 5 March 00:00. The last
  // test matters when the same unreadable text came twice: date_to is then unset and must not be
  // dereferenced.
  if (query->date_from_text.has_value() && query->date_from_text == query->date_to_text &&
      window.date_to.has_value()) {
    *window.date_to += std::chrono::days(1);
  }
  return window;
}

std::string GroupBy(const http::Request& request) {
  // Without a value the grouping is "day"; any other text goes to the service unchecked.
  return NonEmptyQuery(request, "group_by").value_or("day");
}

// A template because each service call has its own result type. The report is taken by value and
// moved on, so its contents are not copied again.
template <typename Report>
void Answer(http::Response& response, const http::Request& request, Report report,
            std::string_view method) {
  AnswerResult(response, request, std::move(report), ServiceFailures(method), method);
}

}  // namespace

void AnalyticsHandler::GetPaymentMethodAnalytics(http::Request& request,
                                                 http::Response& response) const {
  util::Result<models::AnalyticsWindow> window = ReadDaysWindow(request);
  // This return must come before the window is moved out below, since a failed result holds no
  // window.
  if (!window.ok())
    return Fail(response, request, kInvalidRequest, kPaymentMethods, window.error().message);
  Answer(response, request,
         service_->GetPaymentMethodAnalytics(
             request.context.caller().scope(),
             {.window = std::move(*window), .group_by = GroupBy(request)}),
         kPaymentMethods);
}

void AnalyticsHandler::GetSalesAnalytics(http::Request& request, http::Response& response) const {
  util::Result<models::AnalyticsWindow> window = ReadDaysWindow(request);
  if (!window.ok()) return Fail(response, request, kInvalidRequest, kSales, window.error().message);
  Answer(response, request,
         service_->GetSalesAnalytics(request.context.caller().scope(),
                                     {.window = std::move(*window), .group_by = GroupBy(request)}),
         kSales);
}

void AnalyticsHandler::GetProductAnalytics(http::Request& request, http::Response& response) const {
  models::ProductAnalyticsRequest products;
  // Without a limit, products keeps the default set by models::ProductAnalyticsRequest. The limit
  // is read before the window, so when both limit and outlet_id are bad, the answer names the
  // limit.
  if (NonEmptyQuery(request, "limit").has_value()) {
    util::Result<int> limit = StrictIntQuery(request, "limit", products.limit);
    if (!limit.ok())
      return Fail(response, request, kInvalidRequest, kProducts, limit.error().message);
    products.limit = *limit;
  }
  util::Result<models::AnalyticsWindow> window = ReadDaysWindow(request);
  if (!window.ok())
    return Fail(response, request, kInvalidRequest, kProducts, window.error().message);
  products.window = std::move(*window);
  Answer(response, request,
         service_->GetProductAnalytics(request.context.caller().scope(), products), kProducts);
}

void AnalyticsHandler::GetDashboardAnalytics(http::Request& request,
                                             http::Response& response) const {
  // No day is added here: the same date twice reaches the service as two equal bounds. An
  // unreadable date leaves its side of the window unset.
  util::Result<WindowQuery> query = ReadWindow(request);
  if (!query.ok())
    return Fail(response, request, kInvalidRequest, kDashboard, query.error().message);
  Answer(response, request,
         service_->GetDashboardAnalytics(request.context.caller().scope(),
                                         {.window = std::move(query->window)}),
         kDashboard);
}

void AnalyticsHandler::GetProfitLossAnalytics(http::Request& request,
                                              http::Response& response) const {
  util::Result<WindowQuery> query = ReadWindow(request);
  if (!query.ok())
    return Fail(response, request, kInvalidRequest, kProfitLoss, query.error().message);
  // Here a date that does not read fails the request at once.
  for (const auto& [name, text] : {std::pair{"date_from", &query->date_from_text},
                                   std::pair{"date_to", &query->date_to_text}}) {
    if (!text->has_value()) continue;
    // ReadWindow dropped this error, so the text is parsed again to get its message. For
    // 2024-03-05 in date_from the answer reads: invalid date_from format: cannot parse
    // "2024-03-05" as a date written DD-MM-YYYY. A bad outlet_id is answered before either date,
    // and date_from before date_to.
    util::Result<util::Timestamp> day = ParseDayFirst(**text);
    if (!day.ok()) {
      return Fail(response, request, kInvalidRequest, kProfitLoss,
                  "invalid " + std::string(name) + " format: " + day.error().message);
    }
  }
  // By now each date is either absent or parsed, so an unset bound means that the client sent
  // none.
  Answer(response, request,
         service_->GetProfitLossAnalytics(
             request.context.caller().scope(),
             {.window = std::move(query->window), .group_by = GroupBy(request)}),
         kProfitLoss);
}

}  // namespace handler
