/*
 * Writes printer settings as JSON and decodes their update body by walking a table that ties each
 * JSON key to a request member.
 */
#include "internal/contract/outlet_setting_contract.h"

#include <array>
#include <utility>

#include "internal/contract/json_decode.h"

namespace contract {
namespace {

constexpr std::string_view kUpdateRequestName = "UpdateOutletPrinterSettingsRequest";

using RequestField = std::optional<std::string> UpdateOutletPrinterSettingsRequest::*;

// The size must match the number of entries. A seventh entry under size 6 does not compile, while
// five entries leave a last slot with a null member pointer, which the decode loop would then use.
constexpr std::array<std::pair<std::string_view, RequestField>, 6> kRequestFields = {{
    {"outlet_name", &UpdateOutletPrinterSettingsRequest::outlet_name},
    {"address", &UpdateOutletPrinterSettingsRequest::address},
    {"phone_number", &UpdateOutletPrinterSettingsRequest::phone_number},
    {"paper_size", &UpdateOutletPrinterSettingsRequest::paper_size},
    {"footer", &UpdateOutletPrinterSettingsRequest::footer},
    {"footer_hashtag", &UpdateOutletPrinterSettingsRequest::footer_hashtag},
}};

}  // namespace

Json OutletPrinterSettings::ToJson() const {
  return Json{
      {"outlet_name", outlet_name}, {"address", address}, {"phone_number", phone_number},
      {"paper_size", paper_size},   {"footer", footer},   {"footer_hashtag", footer_hashtag}};
}

util::Result<UpdateOutletPrinterSettingsRequest> DecodeUpdateOutletPrinterSettingsRequest(
    std::string_view body) {
  util::Result<Json> document = ParseObject(body, kUpdateRequestName);
  if (!document.ok()) return document.error();
  UpdateOutletPrinterSettingsRequest request;
  FieldDecoder fields(*document, kUpdateRequestName);
  // request.*field selects the member the entry points at, so the text under "footer" lands in
  // request.footer.
  for (const auto& [key, field] : kRequestFields) fields.Text(key, request.*field);
  if (!fields.status().ok()) return fields.status().error();
  return request;
}

}  // namespace contract
