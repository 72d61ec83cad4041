/*
 * Reads and writes an outlet's printer settings, stored as one key-value row per field. A single
 * table ties each key to its request member, answer member and default, and both the update and
 * the read loop over it. Each operation first loads the outlet in the caller's scope, and both end
 * in ReadPrinterSettings, which fills the gaps with defaults.
 */
#include "internal/processor/outlet_setting_processor.h"

#include <array>
#include <map>
#include <optional>
#include <string>

namespace processor {
namespace {

using contract::OutletPrinterSettings;
using contract::UpdateOutletPrinterSettingsRequest;

// One printer field: where it lives in the request and the answer, its
// setting key, its default and the prefix of a failed write. The outlet-name
// field has no fixed default: it falls back to the outlet's own name.
struct PrinterField {
  std::string_view key;
  // Pointers to members let one loop reach a different field on each pass, as in
  // request.*field.requested. A new setting therefore needs a table entry, with the array size
  // raised to match.
  std::optional<std::string> UpdateOutletPrinterSettingsRequest::*requested;
  std::string OutletPrinterSettings::*answered;
  // An empty string is a real default and gives an empty answer; only nullopt selects the outlet's
  // name.
  std::optional<std::string_view> fixed_default;
  std::string_view update_failure;
};

// In the order the fields are written.
constexpr std::array<PrinterField, 6> kPrinterFields = {{
    {entities::kPrinterOutletNameKey, &UpdateOutletPrinterSettingsRequest::outlet_name,
     &OutletPrinterSettings::outlet_name, std::nullopt, "failed to update outlet name"},
    {entities::kPrinterAddressKey, &UpdateOutletPrinterSettingsRequest::address,
     &OutletPrinterSettings::address, "", "failed to update address"},
    {entities::kPrinterPhoneNumberKey, &UpdateOutletPrinterSettingsRequest::phone_number,
     &OutletPrinterSettings::phone_number, "", "failed to update phone number"},
    {entities::kPrinterPaperSizeKey, &UpdateOutletPrinterSettingsRequest::paper_size,
     &OutletPrinterSettings::paper_size, "80mm", "failed to update paper size"},
    {entities::kPrinterFooterKey, &UpdateOutletPrinterSettingsRequest::footer,
     &OutletPrinterSettings::footer, "Thank you for your purchase!", "failed to update footer"},
    {entities::kPrinterFooterHashtagKey, &UpdateOutletPrinterSettingsRequest::footer_hashtag,
     &OutletPrinterSettings::footer_hashtag, "#ThankYou", "failed to update footer hashtag"},
}};

}  // namespace

// Loading the outlet first stops an id outside the scope before its settings are read, and
// supplies the name used as a fallback.
util::Result<OutletPrinterSettings> OutletSettingProcessorImpl::GetPrinterSettings(
    const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  util::Result<entities::Outlet> outlet = LoadOutlet(scope, outlet_id);
  if (!outlet.ok()) return outlet.error();
  return ReadPrinterSettings(scope, *outlet);
}

util::Result<OutletPrinterSettings> OutletSettingProcessorImpl::UpdatePrinterSettings(
    const util::OrganizationScope& scope, const util::Uuid& outlet_id,
    const UpdateOutletPrinterSettingsRequest& request) {
  util::Result<entities::Outlet> outlet = LoadOutlet(scope, outlet_id);
  if (!outlet.ok()) return outlet.error();
  for (const PrinterField& field : kPrinterFields) {
    const std::optional<std::string>& value = request.*field.requested;
    // An absent field keeps its stored row. A present empty string is written, so a footer sent as
    // "" reads back as "" and not as the default text.
    if (!value.has_value()) continue;
    entities::OutletSetting setting;
    setting.outlet_id = outlet->id;
    setting.key = std::string(field.key);
    setting.value = *value;
    if (util::Status written = settings_->Upsert(*db_, scope, setting); !written.ok()) {
      return written.error().Wrap(field.update_failure);
    }
  }
  // Reading back makes the answer cover all fields, including those the request left out.
  return ReadPrinterSettings(scope, *outlet);
}

util::Result<entities::Outlet> OutletSettingProcessorImpl::LoadOutlet(
    const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  util::Result<entities::Outlet> outlet = outlets_->GetByID(*db_, scope, outlet_id);
  if (!outlet.ok()) return outlet.error().Wrap("outlet not found");
  return outlet;
}

util::Result<OutletPrinterSettings> OutletSettingProcessorImpl::ReadPrinterSettings(
    const util::OrganizationScope& scope, const entities::Outlet& outlet) {
  util::Result<std::vector<entities::OutletSetting>> rows =
      settings_->GetPrinterSettingsByOutletID(*db_, scope, outlet.id);
  if (!rows.ok()) return rows.error().Wrap("failed to get printer settings");
  // The transparent comparator std::less<> lets find take the table's string_view key without
  // building a std::string.
  std::map<std::string, std::string, std::less<>> stored;
  // A row with a null value counts as stored and empty, so it suppresses the default.
  for (const entities::OutletSetting& row : *rows) stored[row.key] = row.value.value_or("");

  OutletPrinterSettings settings;
  // Looping over the table, not the rows, gives each field a value and ignores rows with other
  // keys.
  for (const PrinterField& field : kPrinterFields) {
    const auto found = stored.find(field.key);
    if (found != stored.end()) {
      settings.*field.answered = found->second;
    } else {
      // With no rows stored, an outlet named "Main" answers outlet name "Main" and paper size
      // "80mm". The view from value_or may point into outlet.name, so it is copied into a string
      // at once.
      settings.*field.answered = std::string(field.fixed_default.value_or(outlet.name));
    }
  }
  return settings;
}

}  // namespace processor
