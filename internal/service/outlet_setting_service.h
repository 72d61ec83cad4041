/*
 * Declares the printer-settings service: an abstract class and an implementation whose one field
 * is a processor. Both operations take the scope together with an outlet id, so settings are
 * addressed through their outlet and have no id of their own here.
 */
#pragma once

#include <memory>

#include "internal/contract/outlet_setting_contract.h"
#include "internal/processor/outlet_setting_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// The receipt-printer settings of the caller's outlets (the scope).
class OutletSettingService {
 public:
  virtual ~OutletSettingService() = default;

  virtual util::Result<contract::OutletPrinterSettings> GetPrinterSettings(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) = 0;
  // Answers the same type as the read, so a caller can handle both results with the same code.
  virtual util::Result<contract::OutletPrinterSettings> UpdatePrinterSettings(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id,
      const contract::UpdateOutletPrinterSettingsRequest& request) = 0;
};

// The wire records are the processor's own, so calls pass straight through.
class OutletSettingServiceImpl final : public OutletSettingService {
 public:
  // The processor must not be null, as both operations call through it unchecked.
  explicit OutletSettingServiceImpl(std::shared_ptr<processor::OutletSettingProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<contract::OutletPrinterSettings> GetPrinterSettings(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) override;
  util::Result<contract::OutletPrinterSettings> UpdatePrinterSettings(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id,
      const contract::UpdateOutletPrinterSettingsRequest& request) override;

 private:
  std::shared_ptr<processor::OutletSettingProcessor> processor_;
};

}  // namespace service
