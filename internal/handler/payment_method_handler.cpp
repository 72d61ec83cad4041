/*
 * Creates, lists, fetches, updates and deletes payment methods, and lists the active ones. The
 * handlers share one path: read the path, query or body, refuse bad input, call the service with
 * the caller's scope, and answer through the failure table of the operation. PathUuid and the
 * Refuse helpers write the answer themselves, so the handler only has to return after them.
 * Results that are not a single response value, from deleting and from listing the active methods,
 * are answered by hand.
 */
#include "internal/handler/payment_method_handler.h"

#include "internal/constants/error_codes.h"
#include "internal/handler/failure_answers.h"
#include "internal/handler/query_params.h"
#include "internal/handler/reply.h"
#include "internal/util/paging.h"

namespace handler {
namespace {

constexpr std::string_view kInvalidID = "Invalid payment method ID";
constexpr std::string_view kInvalidOrganizationID = "Invalid organization ID";

// Every service failure answers 500 with the operation's code and the error's message.
constexpr std::string_view kEntity = "payment_method";
// The code differs by operation here, so a client can tell a failed create from a failed update;
// the entity is the same throughout.
constexpr OperationFailures kCreateFailures{
    .failed = {.code = "PAYMENT_METHOD_CREATE_ERROR",
               .entity = kEntity,
               .log_text = "Failed to create payment method from service"}};
constexpr OperationFailures kListFailures{
    .failed = {.code = "PAYMENT_METHOD_LIST_ERROR",
               .entity = kEntity,
               .log_text = "Failed to list payment methods from service"}};
// Every failure of the lookup answers with this code, not just a missing record, so the error's
// message is what tells the causes apart.
constexpr OperationFailures kGetFailures{
    .failed = {.code = "PAYMENT_METHOD_NOT_FOUND",
               .entity = kEntity,
               .log_text = "Failed to get payment method from service"}};
constexpr OperationFailures kUpdateFailures{
    .failed = {.code = "PAYMENT_METHOD_UPDATE_ERROR",
               .entity = kEntity,
               .log_text = "Failed to update payment method from service"}};
constexpr OperationFailures kDeleteFailures{
    .failed = {.code = "PAYMENT_METHOD_DELETE_ERROR",
               .entity = kEntity,
               .log_text = "Failed to delete payment method from service"}};
// Shares its code with kListFailures; only the log_text separates the two listings.
constexpr OperationFailures kActiveFailures{
    .failed = {.code = "PAYMENT_METHOD_LIST_ERROR",
               .entity = kEntity,
               .log_text = "Failed to get active payment methods from service"}};

}  // namespace

void PaymentMethodHandler::CreatePaymentMethod(http::Request& request,
                                               http::Response& response) const {
  constexpr std::string_view kMethod = "PaymentMethodHandler::CreatePaymentMethod";
  util::Result<contract::CreatePaymentMethodRequest> body =
      contract::CreatePaymentMethodRequest::FromJson(request.body);
  if (!body.ok()) {
    // The decoder's message is passed twice: first as the text for the client, then as the detail
    // of the log line.
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 body.error().message, kMethod, "request binding failed",
                                 body.error().message);
  }
  if (const validator::Check check = validator_->ValidateCreatePaymentMethodRequest(*body);
      !check) {
    // Refused without a log line from this handler, whereas ListPaymentMethods logs what its
    // validator refuses.
    return handler::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  AnswerResult(response, request,
               service_->CreatePaymentMethod(request.context.caller().scope(), *body),
               kCreateFailures, kMethod);
}

void PaymentMethodHandler::ListPaymentMethods(http::Request& request,
                                              http::Response& response) const {
  constexpr std::string_view kMethod = "PaymentMethodHandler::ListPaymentMethods";
  // Read up front but copied into the list only after the filters; the order has no effect, as
  // nothing is checked until the validator runs.
  const util::PageQuery page = handler::ReadPageQuery(request);
  contract::ListPaymentMethodsRequest list;
  list.type = handler::NonEmptyQuery(request, "type");
  list.is_active = handler::BoolQuery(request, "is_active");
  list.search = handler::NonEmptyQuery(request, "search");
  list.page = page.page;
  list.limit = page.limit;
  if (const validator::Check check = validator_->ValidateListPaymentMethodsRequest(list); !check) {
    // Answers and logs in one call, with the validator's message serving both the client and the
    // log.
    return handler::RefuseAndLog(response, request, check->code, check->message, kMethod,
                                 "request validation failed", check->message);
  }
  AnswerResult(response, request,
               service_->ListPaymentMethods(request.context.caller().scope(), list), kListFailures,
               kMethod);
}

void PaymentMethodHandler::GetPaymentMethod(http::Request& request,
                                            http::Response& response) const {
  constexpr std::string_view kMethod = "PaymentMethodHandler::GetPaymentMethod";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  // PathUuid has answered already; going on would dereference an empty optional.
  if (!id.has_value()) return;
  AnswerResult(response, request,
               service_->GetPaymentMethodByID(request.context.caller().scope(), *id), kGetFailures,
               kMethod);
}

void PaymentMethodHandler::UpdatePaymentMethod(http::Request& request,
                                               http::Response& response) const {
  constexpr std::string_view kMethod = "PaymentMethodHandler::UpdatePaymentMethod";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // The id is settled before the body is decoded, so a bad id is reported even when the body is
  // bad too.
  util::Result<contract::UpdatePaymentMethodRequest> body =
      contract::UpdatePaymentMethodRequest::FromJson(request.body);
  if (!body.ok()) {
    // The client gets the fixed text and the log gets the decoder's message, unlike
    // CreatePaymentMethod, which sends that message to both.
    return handler::RefuseAndLog(response, request, constants::kCodeMissingInput,
                                 "Invalid request body", kMethod, "request binding failed",
                                 body.error().message);
  }
  if (const validator::Check check = validator_->ValidateUpdatePaymentMethodRequest(*body);
      !check) {
    return handler::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  // The validator saw only the body, so whether the id exists within the caller's scope is for the
  // service to find out.
  AnswerResult(response, request,
               service_->UpdatePaymentMethod(request.context.caller().scope(), *id, *body),
               kUpdateFailures, kMethod);
}

void PaymentMethodHandler::DeletePaymentMethod(http::Request& request,
                                               http::Response& response) const {
  constexpr std::string_view kMethod = "PaymentMethodHandler::DeletePaymentMethod";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  const util::Status deleted = service_->DeletePaymentMethod(request.context.caller().scope(), *id);
  // A Status has no value to send, so the success below answers a fixed message; without this
  // return a failed delete would be answered twice.
  if (!deleted.ok()) {
    return AnswerFailure(response, request, kDeleteFailures, deleted.error(), kMethod);
  }
  handler::AnswerSuccess(response, request,
                         contract::Json{{"message", "Payment method deleted successfully"}},
                         kMethod);
}

void PaymentMethodHandler::GetActivePaymentMethodsByOrganization(http::Request& request,
                                                                 http::Response& response) const {
  constexpr std::string_view kMethod =
      "PaymentMethodHandler::GetActivePaymentMethodsByOrganization";
  // The path's organization must be a UUID, but the caller's is the one listed.
  if (!handler::PathUuid(request, response, "organization_id", kInvalidOrganizationID, kMethod)) {
    // The parsed id is tested and then dropped, and a bad one has already been answered. A caller
    // who names another organization by a valid UUID still gets the methods of their own.
    return;
  }
  // No paging or filter is read for this listing, and there is no validator step: the scope is all
  // the service is given.
  const util::Result<std::vector<contract::PaymentMethodResponse>> active =
      service_->GetActivePaymentMethodsByOrganization(request.context.caller().scope());
  if (!active.ok())
    return AnswerFailure(response, request, kActiveFailures, active.error(), kMethod);
  // The value is a vector, which has no ToJson member, so the free function converts it. An empty
  // vector is still a success and not a failure.
  handler::AnswerSuccess(response, request, contract::ToJson(*active), kMethod);
}

}  // namespace handler
