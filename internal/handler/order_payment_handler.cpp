/*
 * Records a payment sent as a JSON body: the body is decoded, checked and passed to the service
 * with the caller's scope, and the first failing step writes the answer. No id is read from the
 * path.
 */
#include <utility>

#include "internal/handler/order_answers.h"
#include "internal/handler/order_handler.h"

namespace handler {

void OrderHandler::CreatePayment(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrderHandler::CreatePayment";
  // Built from kMethod itself, so service failures and refused requests cannot name different
  // operations.
  constexpr OperationFailures kFailures = order_answers::ServiceFailures(kMethod);
  util::Result<contract::CreatePaymentRequest> body =
      contract::CreatePaymentRequest::FromJson(request.body);
  if (!body.ok()) {
    return order_answers::Fail(response, request, order_answers::kInvalidRequest, kMethod,
                               body.error().message);
  }
  if (validator::Check check = validator_->ValidateCreatePaymentRequest(*body); !check.ok()) {
    return order_answers::Refuse(response, request, kMethod, check);
  }
  util::Result<contract::PaymentResponse> payment =
      service_->CreatePayment(request.context.caller().scope(), *body);
  AnswerResult(response, request, std::move(payment), kFailures, kMethod);
}

}  // namespace handler
