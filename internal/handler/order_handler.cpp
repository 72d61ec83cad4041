/*
 * Creates orders, adds to them, lists them and fetches one by id. Input is decoded from the body,
 * the path or the query, then checked by the validator, and only a request that passes reaches the
 * service, together with the caller's scope. Each early return follows an error answer already
 * written, so nothing after it may answer again. Listing differs from the rest in building its
 * request field by field from the query string.
 */
#include "internal/handler/order_handler.h"

#include <tuple>
#include <utility>

#include "internal/handler/failure_answers.h"
#include "internal/handler/order_answers.h"
#include "internal/handler/query_params.h"
#include "internal/handler/reply.h"
#include "internal/util/paging.h"
#include "internal/util/string_util.h"

namespace handler {
namespace {

using order_answers::Fail;
using order_answers::kInvalidRequest;
using order_answers::PathID;
using order_answers::Refuse;
using order_answers::ServiceFailures;

// The tables hold views of these string literals, which live as long as the program, so they stay
// valid for every request. A name built at run time would need an owner that lasts as long.
constexpr OperationFailures kCreateFailures = ServiceFailures("OrderHandler::CreateOrder");
constexpr OperationFailures kAddFailures = ServiceFailures("OrderHandler::AddToOrder");
constexpr OperationFailures kListFailures = ServiceFailures("OrderHandler::ListOrders");
constexpr OperationFailures kGetFailures = ServiceFailures("OrderHandler::GetOrderByID");

// A YYYY-MM-DD query date as midnight UTC at the start of that day; any other text is ignored.
std::optional<util::Timestamp> DateQuery(const http::Request& request, std::string_view name) {
  const std::optional<std::string> text = request.Query(name);
  // An absent date and one that does not parse both end as nullopt, so ListOrders cannot tell them
  // apart and leaves that bound unset either way.
  if (!text.has_value()) return std::nullopt;
  return util::ParseDate(*text);
}

}  // namespace

void OrderHandler::CreateOrder(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrderHandler::CreateOrder";
  util::Result<contract::CreateOrderRequest> body =
      contract::CreateOrderRequest::FromJson(request.body);
  if (!body.ok()) return Fail(response, request, kInvalidRequest, kMethod, body.error().message);
  const appcontext::Caller& caller = request.context.caller();
  // The order's user is the caller, whatever the body names.
  body->user_id = caller.user_id;
  // Must follow the overwrite of user_id, so that the check and the service both see the caller's
  // id and not one sent in the body.
  if (validator::Check check = validator_->ValidateCreateOrderRequest(caller.scope(), *body);
      !check.ok()) {
    return Refuse(response, request, kMethod, check);
  }
  util::Result<contract::OrderResponse> order = service_->CreateOrder(caller.scope(), *body);
  AnswerResult(response, request, std::move(order), kCreateFailures, kMethod);
}

void OrderHandler::AddToOrder(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrderHandler::AddToOrder";
  const std::optional<util::Uuid> id = PathID(request, response, kMethod);
  if (!id.has_value()) return;
  util::Result<contract::AddToOrderRequest> body =
      contract::AddToOrderRequest::FromJson(request.body);
  if (!body.ok()) return Fail(response, request, kInvalidRequest, kMethod, body.error().message);
  // The validator judges the id and the body together; the body may be dereferenced only because
  // the ok() test above has passed.
  if (validator::Check check = validator_->ValidateAddToOrderRequest(*id, *body); !check.ok()) {
    return Refuse(response, request, kMethod, check);
  }
  util::Result<contract::AddToOrderResponse> added =
      service_->AddToOrder(request.context.caller().scope(), *id, *body);
  AnswerResult(response, request, std::move(added), kAddFailures, kMethod);
}

void OrderHandler::ListOrders(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrderHandler::ListOrders";
  models::ListOrdersRequest list;
  // Each tuple pairs a parameter name with its default and the field to fill, and all tuples must
  // have the same type for the braced list to compile. Page is read before limit and the first bad
  // value ends the request: with page=x and limit=y, only the error for page is answered.
  for (const auto& [name, fallback, target] :
       {std::tuple{"page", util::kDefaultPage, &list.page},
        std::tuple{"limit", util::kDefaultLimit, &list.limit}}) {
    util::Result<int> value = handler::StrictIntQuery(request, name, fallback);
    if (!value.ok()) {
      return Fail(response, request, "invalid_query_parameters", kMethod, value.error().message);
    }
    *target = *value;
  }
  // The filters below have no error path of their own: whatever the readers return is stored, and
  // only the validator can still refuse the request.
  list.outlet_id = handler::UuidQuery(request, "outlet_id");
  list.user_id = handler::UuidQuery(request, "user_id");
  list.customer_id = handler::UuidQuery(request, "customer_id");
  list.order_type = handler::NonEmptyQuery(request, "order_type");
  list.status = handler::NonEmptyQuery(request, "status");
  list.payment_status = handler::NonEmptyQuery(request, "payment_status");
  list.is_void = handler::BoolQuery(request, "is_void");
  list.is_refund = handler::BoolQuery(request, "is_refund");
  list.date_from = DateQuery(request, "date_from");
  list.date_to = DateQuery(request, "date_to");
  // Search is a plain string, so a request without it and one with an empty search= both reach the
  // service as the empty string.
  list.search = request.Query("search").value_or("");
  // Runs once the list is complete, so the validator can weigh fields against each other, such as
  // the two date bounds.
  if (validator::Check check = validator_->ValidateListOrdersRequest(list); !check.ok()) {
    return Refuse(response, request, kMethod, check);
  }
  // The caller's organization, whatever the query names.
  util::Result<contract::ListOrdersResponse> orders =
      service_->ListOrders(request.context.caller().scope(), list);
  AnswerResult(response, request, std::move(orders), kListFailures, kMethod);
}

void OrderHandler::GetOrderByID(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrderHandler::GetOrderByID";
  const std::optional<util::Uuid> id = PathID(request, response, kMethod);
  if (!id.has_value()) return;
  // Parsing proves only that the id has the form of a UUID; the validator can still refuse it.
  if (validator::Check check = validator_->ValidateOrderID(*id); !check.ok()) {
    return Refuse(response, request, kMethod, check);
  }
  util::Result<contract::OrderResponse> order =
      service_->GetOrderByID(request.context.caller().scope(), *id);
  AnswerResult(response, request, std::move(order), kGetFailures, kMethod);
}

}  // namespace handler
