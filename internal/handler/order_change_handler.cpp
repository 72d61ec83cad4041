/*
 * Handles three changes to existing orders: updating one, setting its customer and voiding it.
 * Each handler decodes the request, has the validator check it, calls the service within the
 * caller's scope and hands the result to AnswerResult. A step that fails writes its error answer
 * and ends the handler, so later steps can rely on a decoded body and, where one is read, a parsed
 * id. The handlers are const and keep nothing of a request once it is answered.
 */
#include <utility>

#include "internal/handler/order_answers.h"
#include "internal/handler/order_handler.h"

namespace handler {
namespace {

using order_answers::Fail;
using order_answers::kInvalidRequest;
using order_answers::PathID;
using order_answers::Refuse;
using order_answers::ServiceFailures;

// The entity in each of these tables is written again as kMethod in the handler that uses it.
// Change both together, or a service failure and a refused request of one operation would name
// different entities.
constexpr OperationFailures kUpdateFailures = ServiceFailures("OrderHandler::UpdateOrder");
constexpr OperationFailures kSetCustomerFailures =
    ServiceFailures("OrderHandler::SetOrderCustomer");
constexpr OperationFailures kVoidFailures = ServiceFailures("OrderHandler::VoidOrder");

}  // namespace

void OrderHandler::UpdateOrder(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrderHandler::UpdateOrder";
  const std::optional<util::Uuid> id = PathID(request, response, kMethod);
  if (!id.has_value()) return;
  util::Result<contract::UpdateOrderRequest> body =
      contract::UpdateOrderRequest::FromJson(request.body);
  if (!body.ok()) return Fail(response, request, kInvalidRequest, kMethod, body.error().message);
  if (validator::Check check = validator_->ValidateUpdateOrderRequest(*id, *body); !check.ok()) {
    return Refuse(response, request, kMethod, check);
  }
  util::Result<contract::OrderResponse> order =
      service_->UpdateOrder(request.context.caller().scope(), *id, *body);
  AnswerResult(response, request, std::move(order), kUpdateFailures, kMethod);
}

void OrderHandler::SetOrderCustomer(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrderHandler::SetOrderCustomer";
  // Parsed here and not through PathID, which answers with the parser's own message; this endpoint
  // gives one fixed text for every bad id.
  const std::optional<util::Uuid> id = util::Uuid::Parse(request.Param("id"));
  if (!id.has_value()) return Fail(response, request, "invalid_id", kMethod, "Invalid order ID");
  util::Result<contract::SetOrderCustomerRequest> body =
      contract::SetOrderCustomerRequest::FromJson(request.body);
  if (!body.ok()) return Fail(response, request, kInvalidRequest, kMethod, body.error().message);
  if (validator::Check check = validator_->ValidateSetOrderCustomerRequest(*id, *body);
      !check.ok()) {
    return Refuse(response, request, kMethod, check);
  }
  // The caller's organization: the order and the customer must both be its.
  util::Result<contract::SetOrderCustomerResponse> set =
      service_->SetOrderCustomer(request.context.caller().scope(), *id, *body);
  AnswerResult(response, request, std::move(set), kSetCustomerFailures, kMethod);
}

void OrderHandler::VoidOrder(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrderHandler::VoidOrder";
  // No path id is read, so whatever picks the order to void has to come in the body, and the
  // validator is given the body alone.
  util::Result<contract::VoidOrderRequest> body =
      contract::VoidOrderRequest::FromJson(request.body);
  if (!body.ok()) return Fail(response, request, kInvalidRequest, kMethod, body.error().message);
  if (validator::Check check = validator_->ValidateVoidOrderRequest(*body); !check.ok()) {
    return Refuse(response, request, kMethod, check);
  }
  // The one who voids is the caller, in the caller's organization.
  const appcontext::Caller& caller = request.context.caller();
  util::Result<contract::VoidOrderResponse> voided =
      service_->VoidOrder(caller.scope(), *body, caller.user_id);
  AnswerResult(response, request, std::move(voided), kVoidFailures, kMethod);
}

}  // namespace handler
