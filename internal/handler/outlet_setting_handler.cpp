/*
 * Reads and updates an outlet's printer settings and answers through a util::RecordReply made at
 * the start of each operation. Problems with the request are answered with 400 and failures of the
 * service with 500, each followed by a return. Both operations end in WriteSettings, so their
 * successful answers have the same form. The caller's organization goes to the service along with
 * the outlet id.
 */
#include "internal/handler/outlet_setting_handler.h"

#include <optional>
#include <string>

#include "internal/util/record_reply.h"

namespace handler {
namespace {

constexpr std::string_view kGetMethod = "OutletSettingHandler::GetPrinterSettings";
constexpr std::string_view kUpdateMethod = "OutletSettingHandler::UpdatePrinterSettings";

// Shared by both operations, so a change to the success answer reaches reading and updating alike.
void WriteSettings(const util::RecordReply& reply,
                   const contract::OutletPrinterSettings& settings) {
  reply.Success(200, "", settings.ToJson());
}

// The path's outlet id, or nullopt after answering 400.
std::optional<util::Uuid> OutletIDParam(const http::Request& request,
                                        const util::RecordReply& reply) {
  std::optional<util::Uuid> id = util::Uuid::Parse(request.Param("outlet_id"));
  if (!id.has_value()) {
    reply.ErrorWithoutCode(400, "Invalid outlet ID", "Outlet ID must be a valid UUID");
  }
  return id;
}

}  // namespace

void OutletSettingHandlerImpl::GetPrinterSettings(http::Request& request,
                                                  http::Response& response) const {
  // Made before anything is checked, because the refusal of a bad id already goes through it.
  const util::RecordReply reply(response, std::string(kGetMethod));
  const std::optional<util::Uuid> outlet_id = OutletIDParam(request, reply);
  if (!outlet_id.has_value()) return;
  const appcontext::Caller& caller = request.context.caller();
  util::Result<contract::OutletPrinterSettings> settings =
      service_->GetPrinterSettings(caller.organization_id, *outlet_id);
  if (!settings.ok()) {
    // Any service failure becomes a 500, with a fixed title and the service's message as the
    // detail.
    reply.ErrorWithoutCode(500, "Failed to get printer settings", settings.error().message);
    return;
  }
  WriteSettings(reply, *settings);
}

void OutletSettingHandlerImpl::UpdatePrinterSettings(http::Request& request,
                                                     http::Response& response) const {
  const util::RecordReply reply(response, std::string(kUpdateMethod));
  // The body is decoded before the path id is looked at, so a request with both wrong is answered
  // for its body. The inventory, order and outlet updates check the id first.
  util::Result<contract::UpdateOutletPrinterSettingsRequest> body =
      contract::DecodeUpdateOutletPrinterSettingsRequest(request.body);
  if (!body.ok()) {
    reply.ErrorWithoutCode(400, "Invalid request body", body.error().message);
    return;
  }
  const std::optional<util::Uuid> outlet_id = OutletIDParam(request, reply);
  if (!outlet_id.has_value()) return;
  const appcontext::Caller& caller = request.context.caller();
  util::Result<contract::OutletPrinterSettings> settings =
      service_->UpdatePrinterSettings(caller.organization_id, *outlet_id, *body);
  if (!settings.ok()) {
    reply.ErrorWithoutCode(500, "Failed to update printer settings", settings.error().message);
    return;
  }
  // Answers with the settings the service returned, not with those in the request body.
  WriteSettings(reply, *settings);
}

}  // namespace handler
