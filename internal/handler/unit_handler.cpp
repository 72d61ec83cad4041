/*
 * Answers create, list, read, update and delete requests for units. Unlike a handler with its own
 * validator, it decodes the input and leaves further checks to the service. Each operation tests
 * the service's result itself: a failure is refused with a code chosen here, and a success is
 * converted from entity to response form before util::AnswerSuccess sends it. The organization
 * passed to the service is the caller's.
 */
#include "internal/handler/unit_handler.h"

#include <optional>
#include <string>

#include "internal/constants/error_codes.h"
#include "internal/contract/pagination.h"
#include "internal/util/http_util.h"

namespace handler {
namespace {

constexpr std::string_view kInvalidID = "Invalid unit ID";

}  // namespace

void UnitHandler::Create(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "UnitHandler::Create";
  util::Result<contract::CreateUnitRequest> body =
      contract::CreateUnitRequest::FromJson(request.body);
  if (!body.ok()) {
    return util::RefuseAndLog(response, request, constants::kCodeMissingInput, body.error().message,
                              kMethod, "request binding failed", body.error().message);
  }
  // Written after decoding so that it replaces any organization the body named; this is why the
  // result above is not const.
  body->organization_id = request.context.caller().organization_id;
  const util::Result<entities::Unit> unit = service_->CreateUnit(*body);
  if (!unit.ok()) {
    // The service's own message is sent to the client under the service failure code, and is also
    // passed as the cause to log.
    return util::RefuseAndLog(response, request, constants::kCodeServiceFailure,
                              unit.error().message, kMethod, "Failed to create unit from service",
                              unit.error().message);
  }
  util::AnswerSuccess(response, request, contract::UnitEntityToResponse(*unit).ToJson(), kMethod);
}

void UnitHandler::GetAll(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "UnitHandler::GetAll";
  const std::optional<util::StrictListQuery> query =
      util::ReadStrictListQuery(request, response, kMethod);
  // ReadStrictListQuery was given the response, so a query it rejects ends here without a further
  // answer.
  if (!query.has_value()) return;
  const util::Result<models::ListPage<entities::Unit>> units =
      service_->ListUnits(request.context.caller().organization_id, query->outlet_id,
                          query->paging.page, query->paging.limit, query->search);
  if (!units.ok()) {
    // The client gets a general text, and the service's message goes only into the last argument,
    // as the cause.
    return util::RefuseAndLog(response, request, constants::kCodeServiceFailure,
                              "Failed to get units", kMethod, "Failed to get units from service",
                              units.error().message);
  }
  // The converter is passed as a function, so the page's units take the same response form as a
  // single unit does in GetByID.
  util::AnswerSuccess(
      response, request,
      contract::ToPaginatedResponse(*units, contract::UnitEntityToResponse).ToJson(), kMethod);
}

void UnitHandler::GetByID(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "UnitHandler::GetByID";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // The unit service takes the id first and the organization second. Both are util::Uuid, so a
  // swapped pair would compile and look up the wrong record.
  const util::Result<entities::Unit> unit =
      service_->GetUnitByID(*id, request.context.caller().organization_id);
  if (!unit.ok()) {
    // Every service error is answered as not found, whatever went wrong. The real cause appears
    // only in the final argument, so look in the log to tell a missing unit from another failure.
    return util::RefuseAndLog(response, request, constants::kCodeNotFound, "Unit not found",
                              kMethod, "Failed to get unit from service", unit.error().message);
  }
  util::AnswerSuccess(response, request, contract::UnitEntityToResponse(*unit).ToJson(), kMethod);
}

void UnitHandler::Update(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "UnitHandler::Update";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // Const, as opposed to the body in Create: the organization goes to the service as a separate
  // argument and nothing is written into the request.
  const util::Result<contract::UpdateUnitRequest> body =
      contract::UpdateUnitRequest::FromJson(request.body);
  if (!body.ok()) {
    return util::RefuseAndLog(response, request, constants::kCodeMissingInput,
                              "Invalid request body", kMethod, "request binding failed",
                              body.error().message);
  }
  const util::Result<entities::Unit> unit =
      service_->UpdateUnit(*id, request.context.caller().organization_id, *body);
  if (!unit.ok()) {
    return util::RefuseAndLog(response, request, constants::kCodeServiceFailure,
                              unit.error().message, kMethod, "Failed to update unit from service",
                              unit.error().message);
  }
  util::AnswerSuccess(response, request, contract::UnitEntityToResponse(*unit).ToJson(), kMethod);
}

void UnitHandler::Delete(http::Request& request, http::Response& response) const {
  constexpr std::string_view kMethod = "UnitHandler::Delete";
  const std::optional<util::Uuid> id = util::PathUuid(request, response, "id", kInvalidID, kMethod);
  if (!id.has_value()) return;
  // A deletion yields a Status with no entity in it, so there is nothing to convert and success is
  // reported with a fixed message.
  const util::Status deleted = service_->DeleteUnit(*id, request.context.caller().organization_id);
  if (!deleted.ok()) {
    return util::RefuseAndLog(response, request, constants::kCodeServiceFailure,
                              deleted.error().message, kMethod,
                              "Failed to delete unit from service", deleted.error().message);
  }
  util::AnswerSuccess(response, request, contract::Json{{"message", "Unit deleted successfully"}},
                      kMethod);
}

}  // namespace handler
