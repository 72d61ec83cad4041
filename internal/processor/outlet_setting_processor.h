#pragma once

#include <memory>

#include "internal/contract/outlet_setting_contract.h"
#include "internal/db/database.h"
#include "internal/entities/outlet.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/outlet_setting_repository.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace processor {

// The receipt-printer settings of an outlet: keys never set read as defaults.
// An outlet of another organization than the caller's is handled exactly like
// an unknown id ("outlet not found: record not found"): each operation acts
// in the caller's organization (the scope).
class OutletSettingProcessor {
 public:
  virtual ~OutletSettingProcessor() = default;

  virtual util::Result<contract::OutletPrinterSettings> GetPrinterSettings(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) = 0;
  // Writes the fields present in the request, in field order; on a failure the
  // fields written before it stay written. Answers the settings as read afterwards.
  virtual util::Result<contract::OutletPrinterSettings> UpdatePrinterSettings(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id,
      const contract::UpdateOutletPrinterSettingsRequest& request) = 0;
};

class OutletSettingProcessorImpl final : public OutletSettingProcessor {
 public:
  OutletSettingProcessorImpl(std::shared_ptr<db::Database> db,
                             std::shared_ptr<repository::OutletSettingRepository> settings,
                             std::shared_ptr<repository::OutletRepository> outlets)
      : db_(std::move(db)), settings_(std::move(settings)), outlets_(std::move(outlets)) {}

  util::Result<contract::OutletPrinterSettings> GetPrinterSettings(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) override;
  util::Result<contract::OutletPrinterSettings> UpdatePrinterSettings(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id,
      const contract::UpdateOutletPrinterSettingsRequest& request) override;

 private:
  util::Result<entities::Outlet> LoadOutlet(const util::OrganizationScope& scope,
                                            const util::Uuid& outlet_id);
  util::Result<contract::OutletPrinterSettings> ReadPrinterSettings(
      const util::OrganizationScope& scope, const entities::Outlet& outlet);

  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::OutletSettingRepository> settings_;
  std::shared_ptr<repository::OutletRepository> outlets_;
};

}  // namespace processor
