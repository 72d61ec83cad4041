/*
 * Reads and updates the printer settings of one outlet, named by outlet_id in the path. Both
 * handlers write through a RecordReply, made first because the helpers answer errors with it, and
 * both finish in Answer. The service is given the caller's scope along with the outlet id.
 */
#include "internal/handler/outlet_setting_handler.h"

#include <optional>
#include <string>

#include "internal/handler/failure_answers.h"
#include "internal/handler/record_reply.h"

namespace handler {
namespace {

// Kept as views and copied into a std::string for each reply, because a string_view does not
// convert to std::string implicitly.
constexpr std::string_view kGetMethod = "OutletSettingHandler::GetPrinterSettings";
constexpr std::string_view kUpdateMethod = "OutletSettingHandler::UpdatePrinterSettings";

// Any service failure answers 500 with the operation's text; these handlers
// write no log lines.
constexpr RecordOperationFailures kGetFailures{
    .failed = {.status = 500, .error = "Failed to get printer settings"}};
constexpr RecordOperationFailures kUpdateFailures{
    .failed = {.status = 500, .error = "Failed to update printer settings"}};

void Answer(const handler::RecordReply& reply,
            const util::Result<contract::OutletPrinterSettings>& settings,
            const RecordOperationFailures& failures) {
  // The return matters: settings holds no value after a failure, so the ToJson call below must not
  // be reached.
  if (!settings.ok()) return AnswerRecordFailure(reply, failures, settings.error());
  reply.Success(200, "", settings->ToJson());
}

// The path's outlet id, or nullopt after answering 400.
std::optional<util::Uuid> OutletIDParam(const http::Request& request,
                                        const handler::RecordReply& reply) {
  std::optional<util::Uuid> id = util::Uuid::Parse(request.Param("outlet_id"));
  if (!id.has_value()) {
    // Answers but does not leave the function; the empty id returned below tells the handler to
    // stop.
    reply.ErrorWithoutCode(400, "Invalid outlet ID", "Outlet ID must be a valid UUID");
  }
  return id;
}

}  // namespace

void OutletSettingHandlerImpl::GetPrinterSettings(http::Request& request,
                                                  http::Response& response) const {
  const handler::RecordReply reply(response, std::string(kGetMethod));
  const std::optional<util::Uuid> outlet_id = OutletIDParam(request, reply);
  if (!outlet_id.has_value()) return;
  Answer(reply, service_->GetPrinterSettings(request.context.caller().scope(), *outlet_id),
         kGetFailures);
}

void OutletSettingHandlerImpl::UpdatePrinterSettings(http::Request& request,
                                                     http::Response& response) const {
  const handler::RecordReply reply(response, std::string(kUpdateMethod));
  util::Result<contract::UpdateOutletPrinterSettingsRequest> body =
      contract::DecodeUpdateOutletPrinterSettingsRequest(request.body);
  // The body is decoded before the path id is looked at, so a request with both wrong is told
  // about its body. Swapping the two steps would change that answer.
  if (!body.ok()) {
    reply.ErrorWithoutCode(400, "Invalid request body", body.error().message);
    return;
  }
  const std::optional<util::Uuid> outlet_id = OutletIDParam(request, reply);
  if (!outlet_id.has_value()) return;
  Answer(reply,
         service_->UpdatePrinterSettings(request.context.caller().scope(), *outlet_id, *body),
         kUpdateFailures);
}

}  // namespace handler
