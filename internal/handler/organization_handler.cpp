/*
 * Creates, lists, fetches, updates and deletes organizations. Each handler gathers its input from
 * the path, query or body, lets the validator refuse it where there is more than an id to check,
 * and turns the service's result into an answer through the failure table of its operation. None
 * of them reads the caller, so the path id alone picks the organization that is fetched, changed
 * or deleted. A helper that refuses a request has already written the answer, and the handler must
 * then return at once.
 */
#include "internal/handler/organization_handler.h"

#include "internal/constants/error_codes.h"
#include "internal/handler/failure_answers.h"
#include "internal/handler/query_params.h"
#include "internal/handler/reply.h"
#include "internal/logger/handler_log.h"
#include "internal/util/paging.h"

namespace handler {
namespace {

constexpr std::string_view kInvalidID = "Invalid organization ID";

// Every service failure answers code "900" with the error's message.
constexpr std::string_view kEntity = "organization_service";
// Only failed is filled in these tables and refused keeps its default, unlike ServiceFailures in
// the order handlers, which fills both. The log_text is what tells the operations apart, since
// code and entity are the same in all five.
constexpr OperationFailures kCreateFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to create organization from service"}};
constexpr OperationFailures kListFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to list organizations from service"}};
constexpr OperationFailures kGetFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to get organization from service"}};
constexpr OperationFailures kUpdateFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to update organization from service"}};
constexpr OperationFailures kDeleteFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to delete organization from service"}};

}  // namespace

void OrganizationHandler::CreateOrganization(http::Request& request,
                                             http::Response& response) const {
  constexpr std::string_view kMethod = "OrganizationHandler::CreateOrganization";
  util::Result<contract::CreateOrganizationRequest> body =
      contract::CreateOrganizationRequest::FromJson(request.body);
  // The decoder's message goes both to the log and to the client; UpdateOrganization sends the
  // client a fixed text instead.
  if (!body.ok()) {
    logger::HandlerError(kMethod, "request binding failed", body.error().message);
    return handler::RefuseRequest(response, request, constants::kCodeMissingInput,
                                  body.error().message, kMethod);
  }
  // A Check converts to true when the request passes; on a refusal it points to the failure, whose
  // code and message are answered as they are. The refusal is not logged by this handler, while
  // ListOrganizations logs its own.
  if (const validator::Check check = validator_->ValidateCreateOrganizationRequest(*body); !check) {
    return handler::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  AnswerResult(response, request, service_->CreateOrganization(*body), kCreateFailures, kMethod);
}

void OrganizationHandler::ListOrganizations(http::Request& request,
                                            http::Response& response) const {
  constexpr std::string_view kMethod = "OrganizationHandler::ListOrganizations";
  // ReadPageQuery hands back a plain page and limit with no error to test, so any refusal of the
  // paging values is left to the validator below.
  const util::PageQuery page = handler::ReadPageQuery(request);
  contract::ListOrganizationsRequest list;
  list.page = page.page;
  list.limit = page.limit;
  // Both filters are optional and are stored as read; the validator sees them together with the
  // paging values.
  list.search = handler::NonEmptyQuery(request, "search");
  list.plan_type = handler::NonEmptyQuery(request, "plan_type");
  if (const validator::Check check = validator_->ValidateListOrganizationsRequest(list); !check) {
    logger::HandlerError(kMethod, "request validation failed", check->message);
    return handler::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  AnswerResult(response, request, service_->ListAllOrganizations(list), kListFailures, kMethod);
}

void OrganizationHandler::GetOrganization(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OrganizationHandler::GetOrganization";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  // PathUuid has already answered with kInvalidID when it returns nothing.
  if (!id.has_value()) return;
  AnswerResult(response, request, service_->GetAnyOrganizationByID(*id), kGetFailures, kMethod);
}

void OrganizationHandler::UpdateOrganization(http::Request& request,
                                             http::Response& response) const {
  constexpr std::string_view kMethod = "OrganizationHandler::UpdateOrganization";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // Decoded only after the id has passed, so a request with a bad id and a bad body is told about
  // the id alone.
  util::Result<contract::UpdateOrganizationRequest> body =
      contract::UpdateOrganizationRequest::FromJson(request.body);
  if (!body.ok()) {
    // The decoder's message is kept for the log, as the client gets only the fixed text below.
    logger::HandlerError(kMethod, "request binding failed", body.error().message);
    return handler::RefuseRequest(response, request, constants::kCodeMissingInput,
                                  "Invalid request body", kMethod);
  }
  if (const validator::Check check = validator_->ValidateUpdateOrganizationRequest(*body); !check) {
    return handler::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  // The body says what to change and the path id says where; the validator above was given the
  // body alone.
  AnswerResult(response, request, service_->UpdateAnyOrganization(*id, *body), kUpdateFailures,
               kMethod);
}

void OrganizationHandler::DeleteOrganization(http::Request& request,
                                             http::Response& response) const {
  constexpr std::string_view kMethod = "OrganizationHandler::DeleteOrganization";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // Deletion returns a Status without a value, so the failure is answered by hand and the success
  // sends a fixed message in place of a record.
  const util::Status deleted = service_->DeleteAnyOrganization(*id);
  if (!deleted.ok()) {
    return AnswerFailure(response, request, kDeleteFailures, deleted.error(), kMethod);
  }
  handler::AnswerSuccess(response, request,
                         contract::Json{{"message", "Organization deleted successfully"}}, kMethod);
}

}  // namespace handler
