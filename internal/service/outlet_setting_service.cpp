/*
 * Forwards both printer-settings calls to the processor with unchanged arguments and returns its
 * result as it is, so a failure reaches the caller as an error value rather than a finished
 * response.
 */
#include "internal/service/outlet_setting_service.h"

namespace service {

util::Result<contract::OutletPrinterSettings> OutletSettingServiceImpl::GetPrinterSettings(
    const util::Uuid& organization_id, const util::Uuid& outlet_id) {
  return processor_->GetPrinterSettings(organization_id, outlet_id);
}

util::Result<contract::OutletPrinterSettings> OutletSettingServiceImpl::UpdatePrinterSettings(
    const util::Uuid& organization_id, const util::Uuid& outlet_id,
    const contract::UpdateOutletPrinterSettingsRequest& request) {
  return processor_->UpdatePrinterSettings(organization_id, outlet_id, request);
}

}  // namespace service
