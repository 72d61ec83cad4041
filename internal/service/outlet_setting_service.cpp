/*
 * Reads and updates an outlet's printer settings by forwarding to the processor; both sides use
 * contract types, so results and errors return without a conversion step or an error check.
 */
#include "internal/service/outlet_setting_service.h"

namespace service {

util::Result<contract::OutletPrinterSettings> OutletSettingServiceImpl::GetPrinterSettings(
    const util::OrganizationScope& scope, const util::Uuid& outlet_id) {
  return processor_->GetPrinterSettings(scope, outlet_id);
}

util::Result<contract::OutletPrinterSettings> OutletSettingServiceImpl::UpdatePrinterSettings(
    const util::OrganizationScope& scope, const util::Uuid& outlet_id,
    const contract::UpdateOutletPrinterSettingsRequest& request) {
  return processor_->UpdatePrinterSettings(scope, outlet_id, request);
}

}  // namespace service
