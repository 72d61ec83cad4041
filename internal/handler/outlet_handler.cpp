/*
 * Lists outlets, fetches one and updates one, with the caller's scope passed to every service
 * call. Input is read first, then validated where there is more than an id to check, and the
 * service's result is answered through the failure table of the operation. Each refusal writes its
 * answer before the handler returns, so the service is not called for a request that was refused.
 */
#include "internal/handler/outlet_handler.h"

#include "internal/constants/error_codes.h"
#include "internal/handler/failure_answers.h"
#include "internal/handler/query_params.h"
#include "internal/handler/reply.h"
#include "internal/logger/handler_log.h"
#include "internal/util/paging.h"

namespace handler {
namespace {

constexpr std::string_view kInvalidID = "Invalid outlet ID";

// Every service failure answers code "900" with the error's message.
constexpr std::string_view kEntity = "outlet_service";
// The tables differ only in log_text; the client sees the same code and entity for all three
// operations, so the log is where they are told apart.
constexpr OperationFailures kListFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to list outlets from service"}};
constexpr OperationFailures kGetFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to get outlet from service"}};
constexpr OperationFailures kUpdateFailures{
    .failed = {.code = constants::kCodeServiceFailure,
               .entity = kEntity,
               .log_text = "Failed to update outlet from service"}};

}  // namespace

void OutletHandler::ListOutlets(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OutletHandler::ListOutlets";
  // Paging is read without an error path, so out-of-range values are for the validator to refuse
  // once the filters have been added.
  const util::PageQuery page = handler::ReadPageQuery(request);
  contract::ListOutletsRequest list;
  list.page = page.page;
  list.limit = page.limit;
  list.search = handler::NonEmptyQuery(request, "search");
  list.business_type = handler::NonEmptyQuery(request, "business_type");
  list.is_active = handler::BoolQuery(request, "is_active");
  // Checked as a whole after every field is set; a refusal is logged and then answered with the
  // validator's own code and message.
  if (const validator::Check check = validator_->ValidateListOutletsRequest(list); !check) {
    logger::HandlerError(kMethod, "request validation failed", check->message);
    return handler::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  AnswerResult(response, request, service_->ListOutlets(request.context.caller().scope(), list),
               kListFailures, kMethod);
}

void OutletHandler::GetOutlet(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OutletHandler::GetOutlet";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  // The bad id has been answered by PathUuid, so there is nothing left to write.
  if (!id.has_value()) return;
  AnswerResult(response, request, service_->GetOutletByID(request.context.caller().scope(), *id),
               kGetFailures, kMethod);
}

void OutletHandler::UpdateOutlet(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "OutletHandler::UpdateOutlet";
  const std::optional<util::Uuid> id =
      handler::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  util::Result<contract::UpdateOutletRequest> body =
      contract::UpdateOutletRequest::FromJson(request.body);
  // A body that cannot be decoded answers kCodeInvalidInput, where the organization handlers use
  // kCodeMissingInput. The cause goes to the log and the client gets the fixed text.
  if (!body.ok()) {
    logger::HandlerError(kMethod, "Failed to bind JSON", body.error().message);
    return handler::RefuseRequest(response, request, constants::kCodeInvalidInput,
                                  "Invalid request body", kMethod);
  }
  if (const validator::Check check = validator_->ValidateUpdateOutletRequest(*body); !check) {
    logger::HandlerError(kMethod, "request validation failed", check->message);
    return handler::RefuseRequest(response, request, check->code, check->message, kMethod);
  }
  // The id goes to the service together with the scope, so the service can hold the update to
  // outlets within that scope.
  AnswerResult(response, request,
               service_->UpdateOutlet(request.context.caller().scope(), *id, *body),
               kUpdateFailures, kMethod);
}

}  // namespace handler
