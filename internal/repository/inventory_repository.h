#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/inventory.h"
#include "internal/repository/page.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"
#include "internal/util/uuid.h"

namespace repository {

// One stock row as locked: the product and its quantity at the outlet.
struct LockedStock {
  util::Uuid product_id;
  std::int64_t quantity = 0;
};

// A stock row after a relative change, the quantity that change started
// from, and the product's cost at the time (what the ledger values it at).
struct AdjustedStock {
  entities::Inventory row;
  std::int64_t previous_quantity = 0;
  util::Money product_cost;
};

// The stock rows a list or count matches, among the rows of the scope's
// outlets.
struct InventoryFilter {
  std::optional<util::Uuid> outlet_id = std::nullopt;
  std::optional<util::Uuid> product_id = std::nullopt;
  std::optional<util::Uuid> category_id = std::nullopt;  // the product's category
  bool low_stock_only = false;                           // quantity at or below the reorder level
  bool zero_stock_only = false;                          // quantity 0
  // Matches anywhere in the product's name or SKU, any letter case.
  std::optional<std::string> search = std::nullopt;
};

// Stock rows ("inventory"), one per outlet and product; an outlet belongs to
// one organization, so every statement joins the outlet and names the
// caller's organization.
//
// Lock order. A transaction that changes several stock rows (a payment, a
// refund) takes its row locks in one fixed order:
//   1. the order row first;
//   2. then every stock row it will change, in product-id order, through the
//      one statement of LockStockRows, never row by row.
// Two transactions that touch the same products then wait for one another
// instead of each holding a row the other needs, so they cannot deadlock.
class InventoryRepository {
 public:
  virtual ~InventoryRepository() = default;

  // Inserts the row (a nil id gets a fresh UUID, updated_at is now) for an
  // outlet and a product of the organization, share-locking the product as
  // every writer of stock rows does; otherwise nothing is inserted and the
  // answer is "record not found". A second row for one outlet and product
  // fails with a unique-violation error.
  virtual util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::Inventory& row) = 0;
  // Create for every row, 100 rows per statement; run it on an open
  // transaction so that a failure leaves none of them.
  virtual util::Status BulkCreate(db::Executor& tx, const util::OrganizationScope& scope,
                                  std::vector<entities::Inventory>& rows) = 0;
  // Deletes the row; "record not found" when there is none in the organization.
  virtual util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                              const util::Uuid& id) = 0;
  virtual util::Result<entities::Inventory> GetByID(db::Executor& executor,
                                                    const util::OrganizationScope& scope,
                                                    const util::Uuid& id) = 0;
  // GetByID inside tx, holding the row locked (FOR UPDATE) until tx ends.
  virtual util::Result<entities::Inventory> GetByIDForUpdate(db::Executor& tx,
                                                             const util::OrganizationScope& scope,
                                                             const util::Uuid& id) = 0;
  // GetByID with the product (and its category) and the outlet loaded.
  virtual util::Result<entities::Inventory> GetWithRelations(db::Executor& executor,
                                                             const util::OrganizationScope& scope,
                                                             const util::Uuid& id) = 0;
  // The outlet's rows with their products, in product-id order.
  virtual util::Result<std::vector<entities::Inventory>> GetByOutlet(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& outlet_id) = 0;
  // The product's rows at the organization's outlets with their outlets, in
  // outlet-id order.
  virtual util::Result<std::vector<entities::Inventory>> GetByProduct(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& product_id) = 0;
  // Writes quantity and reorder level back by id and sets updated_at to now
  // (also in row); "record not found" when there is no such row in the organization.
  virtual util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::Inventory& row) = 0;
  // Sets the row's reorder level and updated_at; not found as Update.
  virtual util::Status UpdateReorderLevel(db::Executor& executor,
                                          const util::OrganizationScope& scope,
                                          const util::Uuid& id, std::int64_t reorder_level) = 0;
  // One page in outlet, then product order (the unique index), without relations.
  virtual util::Result<Page<entities::Inventory>> List(db::Executor& executor,
                                                       const util::OrganizationScope& scope,
                                                       const InventoryFilter& filter, int limit,
                                                       std::int64_t offset) = 0;
  // The total of List.
  virtual util::Result<std::int64_t> Count(db::Executor& executor,
                                           const util::OrganizationScope& scope,
                                           const InventoryFilter& filter) = 0;

  // Locks (FOR UPDATE) the stock rows of these products at the outlet, in
  // product-id order whatever the order of product_ids, and answers them in
  // that order. Run it on an open transaction: the locks last until it ends.
  // Products without a stock row at the outlet are left out; an outlet of
  // another organization locks and answers nothing.
  virtual util::Result<std::vector<LockedStock>> LockStockRows(
      db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& outlet_id,
      const std::vector<util::Uuid>& product_ids) = 0;

  // Adds delta to the stock of the product at the outlet with the floor at 0
  // (a stock of 3 changed by -10 ends at 0), in one statement; a missing row
  // is created with quantity 0 and reorder level 0, then changed. The row is
  // locked for the change, so concurrent changes of one row queue instead of
  // overwriting one another, and two first uses create one row (unique index
  // on outlet and product). previous_quantity is the quantity this change
  // started from (0 for a created row): the pairs of concurrent changes chain.
  // Runs on the pool or inside tx, where the row stays locked until tx ends.
  // An outlet or a product of another organization changes nothing and
  // answers "record not found".
  virtual util::Result<AdjustedStock> AdjustQuantity(db::Executor& executor,
                                                     const util::OrganizationScope& scope,
                                                     const util::Uuid& outlet_id,
                                                     const util::Uuid& product_id,
                                                     std::int64_t delta) = 0;
  // AdjustQuantity for each product (key) by its delta (value), in product-id
  // order, so that two such changes, or one and a payment's LockStockRows,
  // take the rows in one order and never deadlock. Run it on an open
  // transaction: the changes then commit or roll back together. Answers the
  // changes in product-id order; the first failure ends it.
  virtual util::Result<std::vector<AdjustedStock>> BulkAdjustQuantity(
      db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& outlet_id,
      const std::map<util::Uuid, std::int64_t>& deltas) = 0;
  // Sets the stock of the product at the outlet to quantity (0 when
  // negative) in one statement, creating the row (reorder level 0) when
  // missing; scoped as AdjustQuantity.
  virtual util::Result<entities::Inventory> SetQuantity(db::Executor& executor,
                                                        const util::OrganizationScope& scope,
                                                        const util::Uuid& outlet_id,
                                                        const util::Uuid& product_id,
                                                        std::int64_t quantity) = 0;
  // The row of the product at the organization's outlet; "record not found" otherwise.
  virtual util::Result<entities::Inventory> GetByProductAndOutlet(
      db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& product_id,
      const util::Uuid& outlet_id) = 0;
  // The outlet's rows at or below their reorder level (a NULL level matches
  // none), with product, in product-id order; none for another organization's outlet.
  virtual util::Result<std::vector<entities::Inventory>> GetLowStock(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& outlet_id) = 0;
  // The outlet's rows of quantity 0, as GetLowStock.
  virtual util::Result<std::vector<entities::Inventory>> GetZeroStock(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& outlet_id) = 0;
  // The sum of quantity times product cost over the outlet's rows; 0 for an
  // outlet without rows or of another organization.
  virtual util::Result<util::Money> GetTotalValueByOutlet(db::Executor& executor,
                                                          const util::OrganizationScope& scope,
                                                          const util::Uuid& outlet_id) = 0;
};

class InventoryRepositoryImpl final : public InventoryRepository {
 public:
  explicit InventoryRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::Inventory& row) override;
  util::Status BulkCreate(db::Executor& tx, const util::OrganizationScope& scope,
                          std::vector<entities::Inventory>& rows) override;
  util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                      const util::Uuid& id) override;
  util::Result<entities::Inventory> GetByID(db::Executor& executor,
                                            const util::OrganizationScope& scope,
                                            const util::Uuid& id) override;
  util::Result<entities::Inventory> GetByIDForUpdate(db::Executor& tx,
                                                     const util::OrganizationScope& scope,
                                                     const util::Uuid& id) override;
  util::Result<entities::Inventory> GetWithRelations(db::Executor& executor,
                                                     const util::OrganizationScope& scope,
                                                     const util::Uuid& id) override;
  util::Result<std::vector<entities::Inventory>> GetByOutlet(db::Executor& executor,
                                                             const util::OrganizationScope& scope,
                                                             const util::Uuid& outlet_id) override;
  util::Result<std::vector<entities::Inventory>> GetByProduct(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& product_id) override;
  util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::Inventory& row) override;
  util::Status UpdateReorderLevel(db::Executor& executor, const util::OrganizationScope& scope,
                                  const util::Uuid& id, std::int64_t reorder_level) override;
  util::Result<Page<entities::Inventory>> List(db::Executor& executor,
                                               const util::OrganizationScope& scope,
                                               const InventoryFilter& filter, int limit,
                                               std::int64_t offset) override;
  util::Result<std::int64_t> Count(db::Executor& executor, const util::OrganizationScope& scope,
                                   const InventoryFilter& filter) override;

  util::Result<std::vector<LockedStock>> LockStockRows(
      db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& outlet_id,
      const std::vector<util::Uuid>& product_ids) override;
  util::Result<AdjustedStock> AdjustQuantity(db::Executor& executor,
                                             const util::OrganizationScope& scope,
                                             const util::Uuid& outlet_id,
                                             const util::Uuid& product_id,
                                             std::int64_t delta) override;
  util::Result<std::vector<AdjustedStock>> BulkAdjustQuantity(
      db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& outlet_id,
      const std::map<util::Uuid, std::int64_t>& deltas) override;
  util::Result<entities::Inventory> SetQuantity(db::Executor& executor,
                                                const util::OrganizationScope& scope,
                                                const util::Uuid& outlet_id,
                                                const util::Uuid& product_id,
                                                std::int64_t quantity) override;
  util::Result<entities::Inventory> GetByProductAndOutlet(db::Executor& executor,
                                                          const util::OrganizationScope& scope,
                                                          const util::Uuid& product_id,
                                                          const util::Uuid& outlet_id) override;
  util::Result<std::vector<entities::Inventory>> GetLowStock(db::Executor& executor,
                                                             const util::OrganizationScope& scope,
                                                             const util::Uuid& outlet_id) override;
  util::Result<std::vector<entities::Inventory>> GetZeroStock(db::Executor& executor,
                                                              const util::OrganizationScope& scope,
                                                              const util::Uuid& outlet_id) override;
  util::Result<util::Money> GetTotalValueByOutlet(db::Executor& executor,
                                                  const util::OrganizationScope& scope,
                                                  const util::Uuid& outlet_id) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

}  // namespace repository
