/*
 * Refunds a whole order or a single payment, the path id saying which. Both handlers parse the id,
 * decode the body, check the request and pass the service the caller's scope and user id, so that
 * the refund is tied to the one who asked for it. The service returns a bare Status, which
 * AnswerDone turns into an error or an empty success.
 */
#include <optional>
#include <string>
#include <string_view>

#include "internal/contract/order_refund_contract.h"
#include "internal/handler/failure_answers.h"
#include "internal/handler/order_answers.h"
#include "internal/handler/order_handler.h"
#include "internal/handler/reply.h"

namespace handler {
namespace {

using order_answers::Fail;
using order_answers::PathID;
using order_answers::Refuse;

constexpr OperationFailures kRefundOrderFailures =
    order_answers::ServiceFailures("OrderHandler::RefundOrder");
constexpr OperationFailures kRefundPaymentFailures =
    order_answers::ServiceFailures("OrderHandler::RefundPayment");

// Success answers null data.
void AnswerDone(http::Response& response, const http::Request& request, const util::Status& done,
                const OperationFailures& failures, std::string_view method) {
  // A Status carries no value to send, so the two outcomes are answered separately here; the
  // return keeps a failed refund from also being answered as a success.
  if (!done.ok()) return AnswerFailure(response, request, failures, done.error(), method);
  AnswerSuccess(response, request, nullptr, method);
}

}  // namespace

void OrderHandler::RefundOrder(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrderHandler::RefundOrder";
  const std::optional<util::Uuid> id = PathID(request, response, kMethod);
  if (!id.has_value()) return;
  util::Result<contract::RefundOrderRequest> body =
      contract::RefundOrderRequest::FromJson(request.body);
  if (!body.ok())
    return Fail(response, request, order_answers::kInvalidRequest, kMethod, body.error().message);
  const appcontext::Caller& caller = request.context.caller();
  // The caller's id goes to the validator along with the path id and the body, so a check on the
  // user belongs there for this operation.
  if (validator::Check check = validator_->ValidateRefundOrderRequest(*id, caller.user_id, *body);
      !check.ok()) {
    return Refuse(response, request, kMethod, check);
  }
  AnswerDone(response, request, service_->RefundOrder(caller.scope(), *id, *body, caller.user_id),
             kRefundOrderFailures, kMethod);
}

void OrderHandler::RefundPayment(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrderHandler::RefundPayment";
  const std::optional<util::Uuid> id = PathID(request, response, kMethod);
  if (!id.has_value()) return;
  util::Result<contract::RefundPaymentRequest> body =
      contract::RefundPaymentRequest::FromJson(request.body);
  if (!body.ok())
    return Fail(response, request, order_answers::kInvalidRequest, kMethod, body.error().message);
  const appcontext::Caller& caller = request.context.caller();
  // ValidateRefundPaymentRequest is not given the user id, so a nil one is stopped here, before
  // the service could take it as the refunding user. The test comes after decoding: a malformed
  // body from a caller with a nil id answers "invalid_request", not "unauthorized".
  if (caller.user_id.IsNil()) {
    return Fail(response, request, "unauthorized", kMethod, "Invalid User ID in context");
  }
  if (validator::Check check = validator_->ValidateRefundPaymentRequest(*id, *body); !check.ok()) {
    return Refuse(response, request, kMethod, check);
  }
  AnswerDone(response, request, service_->RefundPayment(caller.scope(), *id, *body, caller.user_id),
             kRefundPaymentFailures, kMethod);
}

}  // namespace handler
