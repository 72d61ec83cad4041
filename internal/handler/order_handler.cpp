/*
 * Answers order requests by decoding them, converting them to models where needed, calling the
 * order service and turning its result back into JSON. A step that fails writes one error through
 * Fail, and the handler returns at once so that no second answer follows. The organization given
 * to the service is the caller's. ListOrders is the involved one: it is strict about paging and
 * about the encoding of its texts, but ignores ids and dates that do not parse.
 */
#include "internal/handler/order_handler.h"

#include <tuple>

#include "internal/transformer/order_transformer.h"
#include "internal/util/http_util.h"
#include "internal/util/paging.h"
#include "internal/util/query_util.h"
#include "internal/util/string_util.h"
#include "internal/validator/validator_helpers.h"

namespace handler {
namespace {

constexpr std::string_view kInvalidRequest = "invalid_request";
constexpr std::string_view kInvalidID = "invalid_id";
constexpr std::string_view kInternalError = "internal_error";

// Writes the error but does not stop the handler, so callers return right after it. The method
// name is passed twice: first as the error's entity, last as the operation that answers.
void Fail(http::Response& response, const http::Request& request, std::string_view code,
          std::string_view method, std::string cause) {
  util::AnswerError(response, request, std::string(code), std::string(method), std::move(cause),
                    method);
}

// The path id, or nullopt after answering "invalid_id" with the parser's message.
std::optional<util::Uuid> OrderID(const http::Request& request, http::Response& response,
                                  std::string_view method) {
  const std::string text = request.Param("id");
  std::optional<util::Uuid> id = util::Uuid::Parse(text);
  // Parse yields only an empty optional, so the reason has to be asked for separately, with the
  // same text.
  if (!id.has_value()) Fail(response, request, kInvalidID, method, util::Uuid::ParseFailure(text));
  return id;
}

// A YYYY-MM-DD query date as midnight UTC at the start of that day; any other text is ignored.
std::optional<util::Timestamp> DateQuery(const http::Request& request, std::string_view name) {
  const std::optional<std::string> text = request.Query(name);
  if (!text.has_value()) return std::nullopt;
  return util::ParseDate(*text);
}

// The rule checker's failure for page and limit, or nullopt when both hold.
std::optional<std::string> PagingRuleFailure(const util::PageQuery& page) {
  // Violations are collected rather than returned one at a time, so page=0 with limit=0 reports
  // both fields in one message.
  std::vector<validator::FieldViolation> violations;
  if (page.page < 1) violations.push_back({"page", "min", "1"});
  if (page.limit < 1) violations.push_back({"limit", "min", "1"});
  // The text "100" is written out by hand and has to be kept equal to util::kMaxLimit, which the
  // comparison uses.
  if (page.limit > util::kMaxLimit) violations.push_back({"limit", "max", "100"});
  if (violations.empty()) return std::nullopt;
  return validator::FieldRulesFailure("ListOrdersRequest", std::move(violations), "").message;
}

}  // namespace

void OrderHandler::CreateOrder(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrderHandler::CreateOrder";
  util::Result<contract::CreateOrderRequest> body =
      contract::CreateOrderRequest::FromJson(request.body);
  if (!body.ok()) return Fail(response, request, kInvalidRequest, kMethod, body.error().message);
  const appcontext::Caller& caller = request.context.caller();
  // The user id goes into the model as part of the order, while the organization is passed beside
  // it as the scope of the call.
  util::Result<models::OrderResponse> order = service_->CreateOrder(
      transformer::CreateOrderRequestToModel(*body, caller.user_id), caller.organization_id);
  // Failures of the service are not told apart: whatever the cause, the code is "internal_error"
  // and the service's message explains it.
  if (!order.ok()) return Fail(response, request, kInternalError, kMethod, order.error().message);
  util::AnswerSuccess(response, request, transformer::OrderModelToContract(*order).ToJson(),
                      kMethod);
}

void OrderHandler::AddToOrder(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrderHandler::AddToOrder";
  // Read before the body, so a request with a bad id and a bad body is answered with "invalid_id".
  const std::optional<util::Uuid> id = OrderID(request, response, kMethod);
  if (!id.has_value()) return;
  util::Result<contract::AddToOrderRequest> body =
      contract::AddToOrderRequest::FromJson(request.body);
  if (!body.ok()) return Fail(response, request, kInvalidRequest, kMethod, body.error().message);
  util::Result<models::AddToOrderResponse> added = service_->AddToOrder(
      request.context.caller().organization_id, *id, transformer::AddToOrderRequestToModel(*body));
  if (!added.ok()) return Fail(response, request, kInternalError, kMethod, added.error().message);
  util::AnswerSuccess(response, request, transformer::AddToOrderModelToContract(*added).ToJson(),
                      kMethod);
}

void OrderHandler::ListOrders(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrderHandler::ListOrders";
  // Filled through the pointers in the loop below; both numbers must be in place before the rules
  // on them are checked.
  util::PageQuery page;
  for (const auto& [name, fallback, target] :
       {std::tuple{"page", util::kDefaultPage, &page.page},
        std::tuple{"limit", util::kDefaultLimit, &page.limit}}) {
    // Page is read before limit, so when neither can be read the error is about page. The fallback
    // is what the reader uses in place of a missing parameter.
    util::Result<int> value = util::StrictIntQuery(request, name, fallback);
    if (!value.ok()) {
      return Fail(response, request, "invalid_query_parameters", kMethod, value.error().message);
    }
    *target = *value;
  }
  // Range is judged apart from syntax and under another code: page=0 is a readable number, so it
  // gets through the loop above and is answered here with "validation_failed".
  if (std::optional<std::string> broken = PagingRuleFailure(page)) {
    return Fail(response, request, "validation_failed", kMethod, std::move(*broken));
  }
  models::ListOrdersRequest list;
  // The caller's organization, whatever the query names.
  list.organization_id = request.context.caller().organization_id;
  // An id that does not parse leaves its filter unset instead of failing the request, so the list
  // is then not narrowed by it.
  list.outlet_id = util::UuidQuery(request, "outlet_id");
  list.user_id = util::UuidQuery(request, "user_id");
  list.customer_id = util::UuidQuery(request, "customer_id");
  list.order_type = util::NonEmptyQuery(request, "order_type");
  list.status = util::NonEmptyQuery(request, "status");
  list.payment_status = util::NonEmptyQuery(request, "payment_status");
  list.is_void = util::BoolQuery(request, "is_void");
  list.is_refund = util::BoolQuery(request, "is_refund");
  list.date_from = DateQuery(request, "date_from");
  list.date_to = DateQuery(request, "date_to");
  // A missing search and an empty one both end up as empty text, so later code cannot tell them
  // apart.
  list.search = request.Query("search").value_or("");
  // The texts filter by equality or pattern in the database, which takes
  // only valid UTF-8 without NUL characters.
  for (const auto& [name, text] :
       {std::pair{"search", std::optional(list.search)}, std::pair{"order_type", list.order_type},
        std::pair{"status", list.status}, std::pair{"payment_status", list.payment_status}}) {
    // Checked before the service call so that the answer names the parameter, as in "invalid
    // status", instead of reporting a database failure. Filters that are not set pass. The search
    // is wrapped in an optional only to give the four pairs one type.
    if (text.has_value() && !util::IsDatabaseText(*text)) {
      return Fail(response, request, "validation_failed", kMethod, std::string("invalid ") + name);
    }
  }
  list.page = page.page;
  list.limit = page.limit;
  // By now the paging is in range and the texts can be stored in a query; what is left to fail is
  // the service itself.
  util::Result<models::ListOrdersResponse> orders = service_->ListOrders(list);
  if (!orders.ok()) return Fail(response, request, kInternalError, kMethod, orders.error().message);
  util::AnswerSuccess(response, request, transformer::ListOrdersModelToContract(*orders).ToJson(),
                      kMethod);
}

void OrderHandler::GetOrderByID(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrderHandler::GetOrderByID";
  const std::optional<util::Uuid> id = OrderID(request, response, kMethod);
  if (!id.has_value()) return;
  util::Result<models::OrderResponse> order =
      service_->GetOrderByID(request.context.caller().organization_id, *id);
  // The handler does not single out an order that was not found: any error the service returns is
  // answered the same way.
  if (!order.ok()) return Fail(response, request, kInternalError, kMethod, order.error().message);
  util::AnswerSuccess(response, request, transformer::OrderModelToContract(*order).ToJson(),
                      kMethod);
}

}  // namespace handler
