/*
 * Answers the customer endpoints by running each request through a short chain of helpers: read
 * the path id or body, validate, call the service, write the result. A helper that refuses a
 * request writes the answer itself and signals this with nullopt or false, so the handler must
 * then return without writing again. The service gives back plain results rather than finished
 * responses, and the envelope is built from them here. The organization passed to the service
 * always comes from the request's caller.
 */
#include "internal/handler/customer_handler.h"

#include <optional>
#include <string>

#include "internal/constants/error_codes.h"
#include "internal/logger/app_logger.h"
#include "internal/util/http_util.h"
#include "internal/util/paging.h"
#include "internal/util/query_util.h"

namespace handler {
namespace {

// Shared by the three endpoints that take the customer from the path.
constexpr std::string_view kInvalidID = "Invalid customer ID";
constexpr const char* kServiceEntity = "customer_service";

// Returns a reference into the request's context, so it must not be kept beyond the request.
const util::Uuid& CallerOrganization(const http::Request& request) {
  return request.context.caller().organization_id;
}

// The service's failure, logged as "<method> -> <log_text>" with the error.
void ServiceFailed(http::Response& response, const http::Request& request,
                   std::string_view method_name, std::string_view log_text,
                   const util::Error& error) {
  // Only the message of the error enters the envelope; the entity is the same for every endpoint
  // here.
  util::HandleServiceResponse(response, request,
                              contract::BuildServiceErrorResponse(kServiceEntity, error.message),
                              method_name, log_text);
}

// The service's record as the successful envelope, or its failure.
template <typename Record>
void Answer(http::Response& response, const http::Request& request,
            const util::Result<Record>& record, std::string_view method_name,
            std::string_view failure_text) {
  // The record may be read only after this test, since a failed result holds an error instead.
  if (!record.ok()) {
    return ServiceFailed(response, request, method_name, failure_text, record.error());
  }
  util::AnswerSuccess(response, request, record->ToJson(), method_name);
}

// A body that does not decode is logged as "request binding failed" and
// answered with code "303" and the decoder's text.
template <typename Body>
std::optional<Body> DecodeBody(const http::Request& request, http::Response& response,
                               std::string_view method_name) {
  // The body type must offer a static FromJson that returns a Result of itself. It cannot be
  // deduced from the arguments, so callers name it explicitly.
  util::Result<Body> body = Body::FromJson(request.body);
  if (!body.ok()) {
    util::RefuseAndLog(response, request, constants::kCodeMissingInput, body.error().message,
                       method_name, "request binding failed", body.error().message);
    return std::nullopt;
  }
  // Moves the decoded body out of the local result, which is about to be destroyed, and so avoids
  // a copy.
  return std::move(*body);
}

// False after answering the validator's refusal, logged as "request validation failed".
bool Passed(const validator::Check& check, const http::Request& request, http::Response& response,
            std::string_view method_name) {
  // Nothing is written on success, which leaves the response free for the handler's own answer.
  if (check) return true;
  util::RefuseAndLog(response, request, check->code, check->message, method_name,
                     "request validation failed", check->message);
  return false;
}

// Text for the log line, not JSON. An absent optional prints as <nil>, so a customer without a
// phone shows " Phone:<nil>", while an empty phone shows " Phone:" with nothing after it.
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

// Gathers the query without judging it; the validator does that next. For search, sort_by and
// sort_order a missing parameter becomes an empty string, so later steps cannot tell it from one
// sent empty.
contract::ListCustomersRequest ReadListQuery(const http::Request& request) {
  const util::PageQuery page = util::ReadPageQuery(request);
  contract::ListCustomersRequest list;
  list.page = page.page;
  list.limit = page.limit;
  list.search = request.Query("search").value_or("");
  list.is_active = util::BoolQuery(request, "is_active");
  list.is_default = util::BoolQuery(request, "is_default");
  list.sort_by = request.Query("sort_by").value_or("");
  list.sort_order = request.Query("sort_order").value_or("");
  return list;
}

}  // namespace

// Spells out the two outcomes instead of using Answer, because a successful creation also logs the
// new record before the answer is written.
void CustomerHandler::CreateCustomer(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CustomerHandler::CreateCustomer";
  std::optional<contract::CreateCustomerRequest> body =
      DecodeBody<contract::CreateCustomerRequest>(request, response, kMethod);
  if (!body.has_value()) return;
  if (!Passed(validator_->ValidateCreateCustomerRequest(*body), request, response, kMethod)) {
    return;
  }
  const util::Result<contract::CustomerResponse> customer =
      service_->CreateCustomer(*body, CallerOrganization(request));
  if (!customer.ok()) {
    return ServiceFailed(response, request, kMethod, "Failed to create customer from service",
                         customer.error());
  }
  logger::NonContext().Info(std::string(kMethod) +
                            " -> Successfully created customer = " + Describe(*customer));
  util::AnswerSuccess(response, request, customer->ToJson(), kMethod);
}

void CustomerHandler::ListCustomers(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CustomerHandler::ListCustomers";
  // Kept non-const, as the same object goes to the validator and then on to the service.
  contract::ListCustomersRequest list = ReadListQuery(request);
  if (!Passed(validator_->ValidateListCustomersRequest(list), request, response, kMethod)) return;
  Answer(response, request, service_->ListCustomers(list, CallerOrganization(request)), kMethod,
         "Failed to list customers from service");
}

void CustomerHandler::GetCustomer(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CustomerHandler::GetCustomer";
  // A nullopt means that the refusal with kInvalidID is already written.
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  Answer(response, request, service_->GetCustomer(*id, CallerOrganization(request)), kMethod,
         "Failed to get customer from service");
}

// Checks run in the order path id, decoding, validation, and the first failure ends the request.
// The service therefore gets only a parsed id and a body that has passed.
void CustomerHandler::UpdateCustomer(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CustomerHandler::UpdateCustomer";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  std::optional<contract::UpdateCustomerRequest> body =
      DecodeBody<contract::UpdateCustomerRequest>(request, response, kMethod);
  if (!body.has_value()) return;
  if (!Passed(validator_->ValidateUpdateCustomerRequest(*body), request, response, kMethod)) {
    return;
  }
  Answer(response, request, service_->UpdateCustomer(*id, CallerOrganization(request), *body),
         kMethod, "Failed to update customer from service");
}

// The service returns a status with no record, so Answer does not fit and success is reported with
// a fixed message.
void CustomerHandler::DeleteCustomer(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CustomerHandler::DeleteCustomer";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  if (const util::Status deleted = service_->DeleteCustomer(*id, CallerOrganization(request));
      !deleted.ok()) {
    return ServiceFailed(response, request, kMethod, "Failed to delete customer from service",
                         deleted.error());
  }
  util::AnswerSuccess(response, request,
                      contract::Json{{"message", "Customer deleted successfully"}}, kMethod);
}

// Takes the customer id from the body rather than the path, so a malformed id is a matter for the
// decoder or the validator and never gives the kInvalidID answer.
void CustomerHandler::SetDefaultCustomer(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CustomerHandler::SetDefaultCustomer";
  const std::optional<contract::SetDefaultCustomerRequest> body =
      DecodeBody<contract::SetDefaultCustomerRequest>(request, response, kMethod);
  if (!body.has_value()) return;
  if (!Passed(validator_->ValidateSetDefaultCustomerRequest(*body), request, response, kMethod)) {
    return;
  }
  // The body's id is paired with the caller's organization, as for the ids taken from a path.
  Answer(response, request,
         service_->SetDefaultCustomer(body->customer_id, CallerOrganization(request)), kMethod,
         "Failed to set default customer from service");
}

// Has nothing to decode or validate: the caller's organization alone selects the customer.
void CustomerHandler::GetDefaultCustomer(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "CustomerHandler::GetDefaultCustomer";
  Answer(response, request, service_->GetDefaultCustomer(CallerOrganization(request)), kMethod,
         "Failed to get default customer from service");
}

}  // namespace handler
