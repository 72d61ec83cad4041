/*
 * Turns HTTP requests about payment methods into service calls and writes the answers. An
 * operation goes through the stages it needs in a fixed order and stops at the first that fails:
 * the path id, the body or query, the validator's check, and last the service call with the
 * caller's organization. Operations that read nothing but the path have no validator stage. The
 * service's result goes straight to util::HandleServiceResponse along with the text for a failure.
 * The methods change no member, so one request leaves nothing behind in the handler for the next.
 */
#include "internal/handler/payment_method_handler.h"

#include "internal/constants/error_codes.h"
#include "internal/util/http_util.h"
#include "internal/util/paging.h"
#include "internal/util/query_util.h"

namespace handler {
namespace {

constexpr std::string_view kInvalidID = "Invalid payment method ID";
constexpr std::string_view kInvalidOrganizationID = "Invalid organization ID";

// Returns a reference into the caller record and not a copy, so use it only while the request is
// alive. The service calls below take their organization from here and not from the input.
const util::Uuid& CallerOrganization(const http::Request& request) {
  return request.context.caller().organization_id;
}

}  // namespace

void PaymentMethodHandler::CreatePaymentMethod(http::Request& request,
                                               http::Response& response) const {
  constexpr std::string_view kMethod = "PaymentMethodHandler::CreatePaymentMethod";
  util::Result<contract::CreatePaymentMethodRequest> body =
      contract::CreatePaymentMethodRequest::FromJson(request.body);
  if (!body.ok()) {
    // The decoder's message goes to the client and to the log alike. The return must come before
    // *body is used, because a failed result holds no request.
    return util::RefuseAndLog(response, request, constants::kCodeMissingInput, body.error().message,
                              kMethod, "request binding failed", body.error().message);
  }
  // A Check is true when the request passed; its code and message are read only in the branch
  // where it failed.
  if (const validator::Check check = validator_->ValidateCreatePaymentMethodRequest(*body);
      !check) {
    return util::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  // The service call is an argument, so it has finished before the helper is entered.
  util::HandleServiceResponse(response, request,
                              service_->CreatePaymentMethod(CallerOrganization(request), *body),
                              kMethod, "Failed to create payment method from service");
}

void PaymentMethodHandler::ListPaymentMethods(http::Request& request,
                                              http::Response& response) const {
  constexpr std::string_view kMethod = "PaymentMethodHandler::ListPaymentMethods";
  const util::PageQuery page = util::ReadPageQuery(request);
  contract::ListPaymentMethodsRequest list;
  // Any organization_id of the query is replaced by the caller's.
  list.organization_id = CallerOrganization(request);
  list.type = util::NonEmptyQuery(request, "type");
  list.is_active = util::BoolQuery(request, "is_active");
  list.search = util::NonEmptyQuery(request, "search");
  list.page = page.page;
  list.limit = page.limit;
  // Checked only once the list request is complete, so that the validator sees filters and paging
  // together.
  if (const validator::Check check = validator_->ValidateListPaymentMethodsRequest(list); !check) {
    return util::RefuseAndLog(response, request, check->code, check->message, kMethod,
                              "request validation failed", check->message);
  }
  util::HandleServiceResponse(response, request, service_->ListPaymentMethods(list), kMethod,
                              "Failed to list payment methods from service");
}

void PaymentMethodHandler::GetPaymentMethod(http::Request& request,
                                            http::Response& response) const {
  constexpr std::string_view kMethod = "PaymentMethodHandler::GetPaymentMethod";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  // PathUuid was handed the response and the message to refuse with, so a bare return is enough
  // here.
  if (!id.has_value()) return;
  util::HandleServiceResponse(response, request,
                              service_->GetPaymentMethodByID(CallerOrganization(request), *id),
                              kMethod, "Failed to get payment method from service");
}

void PaymentMethodHandler::UpdatePaymentMethod(http::Request& request,
                                               http::Response& response) const {
  constexpr std::string_view kMethod = "PaymentMethodHandler::UpdatePaymentMethod";
  // The id comes before the body: a request with both malformed is refused for its id alone.
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  util::Result<contract::UpdatePaymentMethodRequest> body =
      contract::UpdatePaymentMethodRequest::FromJson(request.body);
  if (!body.ok()) {
    // The client gets a fixed text while the decoder's message is passed as the cause to log;
    // CreatePaymentMethod sends that message to both.
    return util::RefuseAndLog(response, request, constants::kCodeMissingInput,
                              "Invalid request body", kMethod, "request binding failed",
                              body.error().message);
  }
  if (const validator::Check check = validator_->ValidateUpdatePaymentMethodRequest(*body);
      !check) {
    return util::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  // Organization first, then id: both are util::Uuid, so swapped arguments would still compile.
  util::HandleServiceResponse(
      response, request, service_->UpdatePaymentMethod(CallerOrganization(request), *id, *body),
      kMethod, "Failed to update payment method from service");
}

void PaymentMethodHandler::DeletePaymentMethod(http::Request& request,
                                               http::Response& response) const {
  constexpr std::string_view kMethod = "PaymentMethodHandler::DeletePaymentMethod";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  util::HandleServiceResponse(response, request,
                              service_->DeletePaymentMethod(CallerOrganization(request), *id),
                              kMethod, "Failed to delete payment method from service");
}

void PaymentMethodHandler::GetActivePaymentMethodsByOrganization(http::Request& request,
                                                                 http::Response& response) const {
  constexpr std::string_view kMethod =
      "PaymentMethodHandler::GetActivePaymentMethodsByOrganization";
  // The path's organization must be a UUID, but the caller's is the one listed.
  if (!util::PathUuid(request, response, "organization_id", kInvalidOrganizationID, kMethod)) {
    return;
  }
  // If a caller of organization A puts B's UUID in the path, the check above passes and this call
  // still asks for A's methods.
  util::HandleServiceResponse(
      response, request,
      service_->GetActivePaymentMethodsByOrganization(CallerOrganization(request)), kMethod,
      "Failed to get active payment methods from service");
}

}  // namespace handler
