/*
 * Serves the customer endpoints: takes the request apart, has the validator check what was sent,
 * calls the customer service within the caller's scope and writes the reply. DecodeBody, PathUuid
 * and Passed answer a bad request themselves and report it by an empty or false result, on which
 * the handler must return, or a second answer would follow. Service errors go through one failure
 * table per operation, and these tables differ only in their log text. Creating a customer also
 * logs the new record.
 */
#include "internal/handler/customer_handler.h"

#include <optional>
#include <string>

#include "internal/constants/error_codes.h"
#include "internal/handler/failure_answers.h"
#include "internal/handler/query_params.h"
#include "internal/handler/reply.h"
#include "internal/logger/app_logger.h"
#include "internal/util/paging.h"

namespace handler {
namespace {

constexpr std::string_view kInvalidID = "Invalid customer ID";

// Every service failure answers code "900" with the error's message, a
// refusal by rule (a taken e-mail, the default's delete) included.
constexpr FailureAnswer ServiceFailure(std::string_view log_text) {
  // log_text is kept as a view, not a copy, so the text must live as long as the table holding it;
  // the string literals passed below last for the whole run. cause stays empty, which makes
  // AnswerFailure send the error's own message.
  return {
      .code = constants::kCodeServiceFailure, .entity = "customer_service", .log_text = log_text};
}
// refused repeats the failed row because ChooseFailureAnswer would otherwise answer a refusal with
// kCodeInvalidInput and the entity "request". not_found stays empty, so a not-found error falls
// through to failed and gets "900" as well, not a code of its own.
constexpr OperationFailures Failures(std::string_view log_text) {
  return {.failed = ServiceFailure(log_text), .refused = ServiceFailure(log_text)};
}
constexpr OperationFailures kCreateFailures = Failures("Failed to create customer from service");
constexpr OperationFailures kListFailures = Failures("Failed to list customers from service");
constexpr OperationFailures kGetFailures = Failures("Failed to get customer from service");
constexpr OperationFailures kUpdateFailures = Failures("Failed to update customer from service");
constexpr OperationFailures kDeleteFailures = Failures("Failed to delete customer from service");
constexpr OperationFailures kSetDefaultFailures =
    Failures("Failed to set default customer from service");
constexpr OperationFailures kGetDefaultFailures =
    Failures("Failed to get default customer from service");

// False after answering the validator's refusal, logged as "request validation failed".
bool Passed(const validator::Check& check, const http::Request& request, http::Response& response,
            std::string_view method_name) {
  // A passed check has no refusal to read, so code and message may be used only below this line.
  if (check) return true;
  handler::RefuseAndLog(response, request, check->code, check->message, method_name,
                        "request validation failed", check->message);
  return false;
}

// Builds the one-line text that CreateCustomer logs. An absent optional shows as <nil> and an
// empty one as nothing: no phone gives " Phone:<nil>", an empty phone " Phone:".
std::string Describe(const contract::CustomerResponse& customer) {
  return "{ID:" + customer.id + " OrganizationID:" + customer.organization_id +
         " Name:" + customer.name + " Email:" + customer.email.value_or("<nil>") +
         " Phone:" + customer.phone.value_or("<nil>") +
         " Address:" + customer.address.value_or("<nil>") +
         " IsDefault:" + (customer.is_default ? "true" : "false") +
         " IsActive:" + (customer.is_active ? "true" : "false") +
         " Metadata:" + customer.metadata.dump() + " CreatedAt:" + customer.created_at +
         " UpdatedAt:" + customer.updated_at + "}";
}

contract::ListCustomersRequest ReadListQuery(const http::Request& request) {
  const util::PageQuery page = handler::ReadPageQuery(request);
  contract::ListCustomersRequest list;
  list.page = page.page;
  list.limit = page.limit;
  // An absent search and an empty one both become "", so later steps cannot tell them apart; the
  // same holds for sort_by and sort_order.
  list.search = request.Query("search").value_or("");
  list.is_active = handler::BoolQuery(request, "is_active");
  list.is_default = handler::BoolQuery(request, "is_default");
  list.sort_by = request.Query("sort_by").value_or("");
  list.sort_order = request.Query("sort_order").value_or("");
  return list;
}

}  // namespace

void CustomerHandler::CreateCustomer(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CustomerHandler::CreateCustomer";
  std::optional<contract::CreateCustomerRequest> body =
      DecodeBody<contract::CreateCustomerRequest>(request, response, kMethod);
  if (!body.has_value()) return;
  if (!Passed(validator_->ValidateCreateCustomerRequest(*body), request, response, kMethod)) {
    return;
  }
  // The result is kept in a local because it is needed twice, for the log line and for the reply.
  // Its value may be read only after the ok() check.
  const util::Result<contract::CustomerResponse> customer =
      service_->CreateCustomer(request.context.caller().scope(), *body);
  if (!customer.ok()) {
    return AnswerFailure(response, request, kCreateFailures, customer.error(), kMethod);
  }
  // Logged before the reply is written, so the line records that the service succeeded, not that
  // the client was told.
  logger::NonContext().Info(std::string(kMethod) +
                            " -> Successfully created customer = " + Describe(*customer));
  handler::AnswerSuccess(response, request, customer->ToJson(), kMethod);
}

void CustomerHandler::ListCustomers(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CustomerHandler::ListCustomers";
  contract::ListCustomersRequest list = ReadListQuery(request);
  if (!Passed(validator_->ValidateListCustomersRequest(list), request, response, kMethod)) return;
  AnswerResult(response, request, service_->ListCustomers(request.context.caller().scope(), list),
               kListFailures, kMethod);
}

void CustomerHandler::GetCustomer(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CustomerHandler::GetCustomer";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  AnswerResult(response, request, service_->GetCustomer(request.context.caller().scope(), *id),
               kGetFailures, kMethod);
}

void CustomerHandler::UpdateCustomer(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CustomerHandler::UpdateCustomer";
  // The ID comes first: if it is bad, the body is not decoded and the client hears of the ID
  // alone.
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  std::optional<contract::UpdateCustomerRequest> body =
      DecodeBody<contract::UpdateCustomerRequest>(request, response, kMethod);
  if (!body.has_value()) return;
  if (!Passed(validator_->ValidateUpdateCustomerRequest(*body), request, response, kMethod)) {
    return;
  }
  AnswerResult(response, request,
               service_->UpdateCustomer(request.context.caller().scope(), *id, *body),
               kUpdateFailures, kMethod);
}

void CustomerHandler::DeleteCustomer(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CustomerHandler::DeleteCustomer";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // A Status carries no record, so success is answered with a fixed message. The status lives only
  // within the if, where its error is read.
  if (const util::Status deleted = service_->DeleteCustomer(request.context.caller().scope(), *id);
      !deleted.ok()) {
    return AnswerFailure(response, request, kDeleteFailures, deleted.error(), kMethod);
  }
  handler::AnswerSuccess(response, request,
                         contract::Json{{"message", "Customer deleted successfully"}}, kMethod);
}

void CustomerHandler::SetDefaultCustomer(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CustomerHandler::SetDefaultCustomer";
  // The customer is named in the body, not in the path, so there is no PathUuid step; customer_id
  // is used only once the validator has passed the body.
  const std::optional<contract::SetDefaultCustomerRequest> body =
      DecodeBody<contract::SetDefaultCustomerRequest>(request, response, kMethod);
  if (!body.has_value()) return;
  if (!Passed(validator_->ValidateSetDefaultCustomerRequest(*body), request, response, kMethod)) {
    return;
  }
  AnswerResult(response, request,
               service_->SetDefaultCustomer(request.context.caller().scope(), body->customer_id),
               kSetDefaultFailures, kMethod);
}

void CustomerHandler::GetDefaultCustomer(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CustomerHandler::GetDefaultCustomer";
  // Nothing but the caller's scope is used as input, so there is nothing to decode or validate
  // first.
  AnswerResult(response, request, service_->GetDefaultCustomer(request.context.caller().scope()),
               kGetDefaultFailures, kMethod);
}

}  // namespace handler
