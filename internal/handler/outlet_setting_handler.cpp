#include "internal/handler/outlet_setting_handler.h"

#include <optional>
#include <string>

#include "internal/appcontext/context_info.h"
#include "internal/util/http_util.h"

namespace handler {
namespace {

constexpr std::string_view kGetMethod = "OutletSettingHandler::GetPrinterSettings";
constexpr std::string_view kUpdateMethod = "OutletSettingHandler::UpdatePrinterSettings";

// These error bodies carry code 0, not the HTTP status.
void WriteError(http::Response& response, int status, std::string error, std::string message,
                std::string_view method) {
  contract::ErrorResponse body;
  body.error = std::move(error);
  body.message = std::move(message);
  util::WriteJson(response, status, body.ToJson(), method);
}

void WriteSettings(http::Response& response, const contract::OutletPrinterSettings& settings,
                   std::string_view method) {
  util::WriteJson(response, 200, contract::SuccessResponse{"", settings.ToJson()}.ToJson(), method);
}

// The path's outlet id, or nullopt after answering 400.
std::optional<util::Uuid> OutletIDParam(const http::Request& request, http::Response& response,
                                        std::string_view method) {
  std::optional<util::Uuid> id = util::Uuid::Parse(request.Param("outlet_id"));
  if (!id.has_value()) {
    WriteError(response, 400, "Invalid outlet ID", "Outlet ID must be a valid UUID", method);
  }
  return id;
}

}  // namespace

void OutletSettingHandlerImpl::GetPrinterSettings(http::Request& request,
                                                  http::Response& response) const {
  const std::optional<util::Uuid> outlet_id = OutletIDParam(request, response, kGetMethod);
  if (!outlet_id.has_value()) return;
  const appcontext::ContextInfo caller = appcontext::FromGinContext(request.context);
  util::Result<contract::OutletPrinterSettings> settings =
      service_->GetPrinterSettings(caller.OrganizationID, *outlet_id);
  if (!settings.ok()) {
    WriteError(response, 500, "Failed to get printer settings", settings.error().message,
               kGetMethod);
    return;
  }
  WriteSettings(response, *settings, kGetMethod);
}

void OutletSettingHandlerImpl::UpdatePrinterSettings(http::Request& request,
                                                     http::Response& response) const {
  util::Result<contract::UpdateOutletPrinterSettingsRequest> body =
      contract::DecodeUpdateOutletPrinterSettingsRequest(request.body);
  if (!body.ok()) {
    WriteError(response, 400, "Invalid request body", body.error().message, kUpdateMethod);
    return;
  }
  const std::optional<util::Uuid> outlet_id = OutletIDParam(request, response, kUpdateMethod);
  if (!outlet_id.has_value()) return;
  const appcontext::ContextInfo caller = appcontext::FromGinContext(request.context);
  util::Result<contract::OutletPrinterSettings> settings =
      service_->UpdatePrinterSettings(caller.OrganizationID, *outlet_id, *body);
  if (!settings.ok()) {
    WriteError(response, 500, "Failed to update printer settings", settings.error().message,
               kUpdateMethod);
    return;
  }
  WriteSettings(response, *settings, kUpdateMethod);
}

}  // namespace handler
