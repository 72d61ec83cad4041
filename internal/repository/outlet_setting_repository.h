#pragma once

#include <memory>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/outlet_setting.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// A setting belongs to the organization of its outlet. Every operation acts
// in the caller's organization (the scope) and joins the outlet, so a setting
// of another organization's outlet is not found, and the inserts (Create,
// Upsert) write nothing for an outlet outside the scope ("record not found").
class OutletSettingRepository {
 public:
  virtual ~OutletSettingRepository() = default;

  // Inserts the row; a nil id gets a fresh UUID and the time stamps are set.
  // A second row for the same outlet and key fails with a unique-violation error.
  virtual util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::OutletSetting& setting) = 0;
  virtual util::Result<entities::OutletSetting> GetByID(db::Executor& executor,
                                                        const util::OrganizationScope& scope,
                                                        const util::Uuid& id) = 0;
  virtual util::Result<entities::OutletSetting> GetByOutletIDAndKey(
      db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& outlet_id,
      const std::string& key) = 0;
  virtual util::Result<std::vector<entities::OutletSetting>> GetByOutletID(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& outlet_id) = 0;
  // Saves key and value by id and sets updated_at; the setting stays with its
  // outlet. "record not found" when the row is gone.
  virtual util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::OutletSetting& setting) = 0;
  // Writes the value of the outlet's key in one statement: inserts the row, or
  // sets value and updated_at of the row already there. The setting then holds
  // the stored row's id and time stamps.
  virtual util::Status Upsert(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::OutletSetting& setting) = 0;
  virtual util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                              const util::Uuid& id) = 0;
  virtual util::Status DeleteByOutletIDAndKey(db::Executor& executor,
                                              const util::OrganizationScope& scope,
                                              const util::Uuid& outlet_id,
                                              const std::string& key) = 0;
  // The outlet's rows of the receipt-printer keys.
  virtual util::Result<std::vector<entities::OutletSetting>> GetPrinterSettingsByOutletID(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& outlet_id) = 0;
};

class OutletSettingRepositoryImpl final : public OutletSettingRepository {
 public:
  explicit OutletSettingRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::OutletSetting& setting) override;
  util::Result<entities::OutletSetting> GetByID(db::Executor& executor,
                                                const util::OrganizationScope& scope,
                                                const util::Uuid& id) override;
  util::Result<entities::OutletSetting> GetByOutletIDAndKey(db::Executor& executor,
                                                            const util::OrganizationScope& scope,
                                                            const util::Uuid& outlet_id,
                                                            const std::string& key) override;
  util::Result<std::vector<entities::OutletSetting>> GetByOutletID(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& outlet_id) override;
  util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::OutletSetting& setting) override;
  util::Status Upsert(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::OutletSetting& setting) override;
  util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                      const util::Uuid& id) override;
  util::Status DeleteByOutletIDAndKey(db::Executor& executor, const util::OrganizationScope& scope,
                                      const util::Uuid& outlet_id, const std::string& key) override;
  util::Result<std::vector<entities::OutletSetting>> GetPrinterSettingsByOutletID(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& outlet_id) override;

 private:
  // Gives a new row its id and time stamps, and returns the insert's parameters.
  db::Params PrepareInsert(const util::OrganizationScope& scope,
                           entities::OutletSetting& setting) const;

  std::shared_ptr<const util::Clock> clock_;
};

}  // namespace repository
