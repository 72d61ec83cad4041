#pragma once

#include <memory>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/outlet_setting.h"
#include "internal/util/result.h"

namespace repository {

class OutletSettingRepository {
 public:
  virtual ~OutletSettingRepository() = default;

  // Inserts the row; a nil id gets a fresh UUID and the time stamps are set.
  // A second row for the same outlet and key fails with a unique-violation error.
  virtual util::Status Create(entities::OutletSetting& setting) = 0;
  virtual util::Result<entities::OutletSetting> GetByID(const util::Uuid& id) = 0;
  virtual util::Result<entities::OutletSetting> GetByOutletIDAndKey(const util::Uuid& outlet_id,
                                                                    const std::string& key) = 0;
  virtual util::Result<std::vector<entities::OutletSetting>> GetByOutletID(
      const util::Uuid& outlet_id) = 0;
  // Whole-row save by id; sets updated_at. "record not found" when the row is gone.
  virtual util::Status Update(entities::OutletSetting& setting) = 0;
  // Writes the value of the outlet's key in one statement: inserts the row, or
  // sets value and updated_at of the row already there. The setting then holds
  // the stored row's id and time stamps.
  virtual util::Status Upsert(entities::OutletSetting& setting) = 0;
  virtual util::Status Delete(const util::Uuid& id) = 0;
  virtual util::Status DeleteByOutletIDAndKey(const util::Uuid& outlet_id,
                                              const std::string& key) = 0;
  // The outlet's rows of the receipt-printer keys.
  virtual util::Result<std::vector<entities::OutletSetting>> GetPrinterSettingsByOutletID(
      const util::Uuid& outlet_id) = 0;
};

class OutletSettingRepositoryImpl final : public OutletSettingRepository {
 public:
  explicit OutletSettingRepositoryImpl(std::shared_ptr<db::Database> database)
      : db_(std::move(database)) {}

  util::Status Create(entities::OutletSetting& setting) override;
  util::Result<entities::OutletSetting> GetByID(const util::Uuid& id) override;
  util::Result<entities::OutletSetting> GetByOutletIDAndKey(const util::Uuid& outlet_id,
                                                            const std::string& key) override;
  util::Result<std::vector<entities::OutletSetting>> GetByOutletID(
      const util::Uuid& outlet_id) override;
  util::Status Update(entities::OutletSetting& setting) override;
  util::Status Upsert(entities::OutletSetting& setting) override;
  util::Status Delete(const util::Uuid& id) override;
  util::Status DeleteByOutletIDAndKey(const util::Uuid& outlet_id, const std::string& key) override;
  util::Result<std::vector<entities::OutletSetting>> GetPrinterSettingsByOutletID(
      const util::Uuid& outlet_id) override;

 private:
  std::shared_ptr<db::Database> db_;
};

}  // namespace repository
