#pragma once

#include <memory>
#include <vector>

#include "internal/db/database.h"
#include "internal/models/dining_table_model.h"
#include "internal/repository/dining_table_repository.h"
#include "internal/repository/order_repository.h"
#include "internal/repository/outlet_repository.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace processor {

// The rules of dining tables. Each operation acts in the caller's
// organization (the scope): a table, outlet or order of another organization
// is treated as missing. A missing table passes up the repository's "record
// not found" unwrapped; a broken rule is a refusal ("table is not available
// for occupation", "order not found", "table is not occupied", "cannot delete
// occupied table", "outlet not found", the outlet's table cap).
class TableProcessor {
 public:
  virtual ~TableProcessor() = default;

  // A new table at an outlet of the scope, "available" and active.
  virtual util::Result<models::TableResponse> Create(const util::OrganizationScope& scope,
                                                     const models::CreateTableRequest& request) = 0;
  virtual util::Result<models::TableResponse> GetByID(const util::OrganizationScope& scope,
                                                      const util::Uuid& id) = 0;
  // Sets any status without the occupy and release checks, leaving the
  // order and start time as they are.
  virtual util::Result<models::TableResponse> Update(const util::OrganizationScope& scope,
                                                     const util::Uuid& id,
                                                     const models::UpdateTableRequest& request) = 0;
  // A hard delete of a table that is not occupied.
  virtual util::Status Delete(const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  virtual util::Result<models::ListTablesResponse> List(
      const util::OrganizationScope& scope, const models::ListTablesRequest& request) = 0;
  // An "available" or "cleaning" table taken by an order of the scope;
  // of simultaneous occupations of one table exactly one succeeds.
  virtual util::Result<models::TableResponse> OccupyTable(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::OccupyTableRequest& request) = 0;
  // An occupied table freed with the amount paid; of simultaneous releases
  // exactly one succeeds.
  virtual util::Result<models::TableResponse> ReleaseTable(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::ReleaseTableRequest& request) = 0;
  // An outlet of another organization, or none, has no tables here.
  virtual util::Result<std::vector<models::TableResponse>> GetAvailableTables(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) = 0;
  virtual util::Result<std::vector<models::TableResponse>> GetOccupiedTables(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) = 0;
};

class TableProcessorImpl final : public TableProcessor {
 public:
  TableProcessorImpl(std::shared_ptr<db::Database> db,
                     std::shared_ptr<repository::TableRepository> tables,
                     std::shared_ptr<repository::OrderRepository> orders,
                     std::shared_ptr<repository::OutletRepository> outlets)
      : db_(std::move(db)),
        tables_(std::move(tables)),
        orders_(std::move(orders)),
        outlets_(std::move(outlets)) {}

  util::Result<models::TableResponse> Create(const util::OrganizationScope& scope,
                                             const models::CreateTableRequest& request) override;
  util::Result<models::TableResponse> GetByID(const util::OrganizationScope& scope,
                                              const util::Uuid& id) override;
  util::Result<models::TableResponse> Update(const util::OrganizationScope& scope,
                                             const util::Uuid& id,
                                             const models::UpdateTableRequest& request) override;
  util::Status Delete(const util::OrganizationScope& scope, const util::Uuid& id) override;
  util::Result<models::ListTablesResponse> List(const util::OrganizationScope& scope,
                                                const models::ListTablesRequest& request) override;
  util::Result<models::TableResponse> OccupyTable(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::OccupyTableRequest& request) override;
  util::Result<models::TableResponse> ReleaseTable(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::ReleaseTableRequest& request) override;
  util::Result<std::vector<models::TableResponse>> GetAvailableTables(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) override;
  util::Result<std::vector<models::TableResponse>> GetOccupiedTables(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) override;

 private:
  // Why an occupation matched no row, read after it.
  util::Error WhyNotOccupied(const util::OrganizationScope& scope, const util::Uuid& id,
                             const util::Uuid& order_id);

  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::TableRepository> tables_;
  std::shared_ptr<repository::OrderRepository> orders_;
  std::shared_ptr<repository::OutletRepository> outlets_;
};

}  // namespace processor
