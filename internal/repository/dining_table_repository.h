#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/dining_table.h"
#include "internal/repository/page.h"
#include "internal/util/clock.h"
#include "internal/util/money.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// The tables a list matches, within the scope it is listed in.
struct TableFilter {
  std::optional<util::Uuid> outlet_id = std::nullopt;
  std::optional<std::string> status = std::nullopt;
  std::optional<bool> is_active = std::nullopt;
  // Part of the name, any letter case; its % and _ keep their pattern meaning.
  std::optional<std::string> search = std::nullopt;
};

// Dining tables. Every operation runs on the executor it is given, inside
// the caller's organization (the scope): another organization's table is not
// found, changed or deleted, and a created or saved row is the scope's.
// Single-row operations fail with "record not found". "With the order" means
// the linked order's row (no items, no payments), loaded for all the rows of
// an answer in one more statement.
class TableRepository {
 public:
  virtual ~TableRepository() = default;

  // Inserts the row as the scope's; a nil id gets a fresh UUID; created_at
  // and updated_at are now.
  virtual util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::DiningTable& table) = 0;
  // With the order.
  virtual util::Result<entities::DiningTable> GetByID(db::Executor& executor,
                                                      const util::OrganizationScope& scope,
                                                      const util::Uuid& id) = 0;
  // GetByID inside tx, holding the row locked until tx ends.
  virtual util::Result<entities::DiningTable> GetByIDForUpdate(db::Executor& tx,
                                                               const util::OrganizationScope& scope,
                                                               const util::Uuid& id) = 0;
  // The number of the scope's tables at the outlet.
  virtual util::Result<std::int64_t> CountByOutletID(db::Executor& executor,
                                                     const util::OrganizationScope& scope,
                                                     const util::Uuid& outlet_id) = 0;
  // Whole-row save by table.id within the scope; sets updated_at.
  virtual util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::DiningTable& table) = 0;
  // Deletes the row unless it is occupied, in one statement: "record not
  // found" when the scope has no such row or it is occupied.
  virtual util::Status DeleteUnlessOccupied(db::Executor& executor,
                                            const util::OrganizationScope& scope,
                                            const util::Uuid& id) = 0;
  // One page by table_name, then id, with the orders.
  virtual util::Result<Page<entities::DiningTable>> List(db::Executor& executor,
                                                         const util::OrganizationScope& scope,
                                                         const TableFilter& filter, int limit,
                                                         std::int64_t offset) = 0;
  // The outlet's active tables in "available", by table_name, then id.
  virtual util::Result<std::vector<entities::DiningTable>> GetAvailableTables(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& outlet_id) = 0;
  // The outlet's active tables in "occupied", by table_name, then id, with the orders.
  virtual util::Result<std::vector<entities::DiningTable>> GetOccupiedTables(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& outlet_id) = 0;
  // In one conditional statement: a table in "available" or "cleaning"
  // becomes "occupied" by the order, from start_time; payment_amount stays.
  // Answers the row with the order. "record not found" when the scope has no
  // such table, the table cannot be occupied, or the order is not the
  // scope's: of two occupations racing for one table, exactly one matches.
  virtual util::Result<entities::DiningTable> OccupyTable(db::Executor& executor,
                                                          const util::OrganizationScope& scope,
                                                          const util::Uuid& id,
                                                          const util::Uuid& order_id,
                                                          util::Timestamp start_time) = 0;
  // In one conditional statement: an "occupied" table becomes "available",
  // without order or start time, keeping payment_amount. "record not found"
  // when the scope has no such table or it is not occupied.
  virtual util::Result<entities::DiningTable> ReleaseTable(db::Executor& executor,
                                                           const util::OrganizationScope& scope,
                                                           const util::Uuid& id,
                                                           util::Money payment_amount) = 0;
};

class TableRepositoryImpl final : public TableRepository {
 public:
  explicit TableRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::DiningTable& table) override;
  util::Result<entities::DiningTable> GetByID(db::Executor& executor,
                                              const util::OrganizationScope& scope,
                                              const util::Uuid& id) override;
  util::Result<entities::DiningTable> GetByIDForUpdate(db::Executor& tx,
                                                       const util::OrganizationScope& scope,
                                                       const util::Uuid& id) override;
  util::Result<std::int64_t> CountByOutletID(db::Executor& executor,
                                             const util::OrganizationScope& scope,
                                             const util::Uuid& outlet_id) override;
  util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::DiningTable& table) override;
  util::Status DeleteUnlessOccupied(db::Executor& executor, const util::OrganizationScope& scope,
                                    const util::Uuid& id) override;
  util::Result<Page<entities::DiningTable>> List(db::Executor& executor,
                                                 const util::OrganizationScope& scope,
                                                 const TableFilter& filter, int limit,
                                                 std::int64_t offset) override;
  util::Result<std::vector<entities::DiningTable>> GetAvailableTables(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& outlet_id) override;
  util::Result<std::vector<entities::DiningTable>> GetOccupiedTables(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& outlet_id) override;
  util::Result<entities::DiningTable> OccupyTable(db::Executor& executor,
                                                  const util::OrganizationScope& scope,
                                                  const util::Uuid& id, const util::Uuid& order_id,
                                                  util::Timestamp start_time) override;
  util::Result<entities::DiningTable> ReleaseTable(db::Executor& executor,
                                                   const util::OrganizationScope& scope,
                                                   const util::Uuid& id,
                                                   util::Money payment_amount) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

}  // namespace repository
