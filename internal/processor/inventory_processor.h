#pragma once

#include <memory>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/models/inventory_model.h"
#include "internal/repository/inventory_movement_repository.h"
#include "internal/repository/inventory_repository.h"
#include "internal/repository/outlet_repository.h"
#include "internal/repository/product_repository.h"
#include "internal/util/result.h"

namespace processor {

// The rules of stock rows. Every operation acts in the caller's scope:
// another organization's product, outlet or stock row is treated as missing.
// Every change of a quantity a person makes (create, update, adjust, delete)
// is recorded in the stock ledger as an "adjustment" movement, in the same
// transaction as the change.
class InventoryProcessor {
 public:
  virtual ~InventoryProcessor() = default;

  // Adds delta to the product's stock at the outlet with the floor at 0,
  // creating the row when missing.
  virtual util::Result<models::InventoryResponse> AdjustInventory(
      const util::OrganizationScope& scope, const models::StockEditor& editor,
      const util::Uuid& product_id, const util::Uuid& outlet_id,
      const models::InventoryAdjustmentRequest& request) = 0;
  virtual util::Result<models::InventoryResponse> CreateInventory(
      const util::OrganizationScope& scope, const models::StockEditor& editor,
      const models::CreateInventoryRequest& request) = 0;
  virtual util::Status DeleteInventory(const util::OrganizationScope& scope,
                                       const models::StockEditor& editor, const util::Uuid& id) = 0;
  virtual util::Result<models::InventoryResponse> GetInventoryByID(
      const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  virtual util::Result<std::vector<models::InventoryResponse>> GetLowStockItems(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) = 0;
  virtual util::Result<std::vector<models::InventoryResponse>> GetZeroStockItems(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) = 0;
  virtual util::Result<models::ListInventoryResponse> ListInventory(
      const util::OrganizationScope& scope, const models::ListInventoryRequest& request) = 0;
  // Sets the given fields to absolute values.
  virtual util::Result<models::InventoryResponse> UpdateInventory(
      const util::OrganizationScope& scope, const models::StockEditor& editor, const util::Uuid& id,
      const models::UpdateInventoryRequest& request) = 0;
  // The ledger, newest first.
  virtual util::Result<models::ListInventoryMovementsResponse> ListInventoryMovements(
      const util::OrganizationScope& scope,
      const models::ListInventoryMovementsRequest& request) = 0;
};

class InventoryProcessorImpl final : public InventoryProcessor {
 public:
  InventoryProcessorImpl(std::shared_ptr<db::Database> db,
                         std::shared_ptr<repository::InventoryRepository> stock,
                         std::shared_ptr<repository::InventoryMovementRepository> ledger,
                         std::shared_ptr<repository::ProductRepository> products,
                         std::shared_ptr<repository::OutletRepository> outlets)
      : db_(std::move(db)),
        stock_(std::move(stock)),
        ledger_(std::move(ledger)),
        products_(std::move(products)),
        outlets_(std::move(outlets)) {}

  util::Result<models::InventoryResponse> AdjustInventory(
      const util::OrganizationScope& scope, const models::StockEditor& editor,
      const util::Uuid& product_id, const util::Uuid& outlet_id,
      const models::InventoryAdjustmentRequest& request) override;
  util::Result<models::InventoryResponse> CreateInventory(
      const util::OrganizationScope& scope, const models::StockEditor& editor,
      const models::CreateInventoryRequest& request) override;
  util::Status DeleteInventory(const util::OrganizationScope& scope,
                               const models::StockEditor& editor, const util::Uuid& id) override;
  util::Result<models::InventoryResponse> GetInventoryByID(const util::OrganizationScope& scope,
                                                           const util::Uuid& id) override;
  util::Result<std::vector<models::InventoryResponse>> GetLowStockItems(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) override;
  util::Result<std::vector<models::InventoryResponse>> GetZeroStockItems(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) override;
  util::Result<models::ListInventoryResponse> ListInventory(
      const util::OrganizationScope& scope, const models::ListInventoryRequest& request) override;
  util::Result<models::InventoryResponse> UpdateInventory(
      const util::OrganizationScope& scope, const models::StockEditor& editor, const util::Uuid& id,
      const models::UpdateInventoryRequest& request) override;
  util::Result<models::ListInventoryMovementsResponse> ListInventoryMovements(
      const util::OrganizationScope& scope,
      const models::ListInventoryMovementsRequest& request) override;

 private:
  // The product, then the outlet, of the scope; the first one missing
  // fails with "invalid product: ..." or "invalid outlet: ...".
  util::Status CheckProductAndOutlet(const util::OrganizationScope& scope,
                                     const util::Uuid& product_id, const util::Uuid& outlet_id);
  // Records inside tx that row's quantity went from previous to its current
  // one, valued at the product's cost.
  util::Status RecordChange(db::Executor& tx, const util::OrganizationScope& scope,
                            const models::StockEditor& editor, const entities::Inventory& row,
                            std::int64_t previous, util::Money unit_cost, std::string reason);
  // RecordChange for a change made without the product at hand: reads its cost in tx.
  util::Status RecordChangeAtProductCost(db::Executor& tx, const util::OrganizationScope& scope,
                                         const models::StockEditor& editor,
                                         const entities::Inventory& row, std::int64_t previous,
                                         std::string reason);
  // The outlet of the scope, then the rows a stock read selects.
  util::Result<std::vector<models::InventoryResponse>> OutletStock(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id,
      util::Result<std::vector<entities::Inventory>> (repository::InventoryRepository::*read)(
          db::Executor&, const util::OrganizationScope&, const util::Uuid&),
      const char* failure);

  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::InventoryRepository> stock_;
  std::shared_ptr<repository::InventoryMovementRepository> ledger_;
  std::shared_ptr<repository::ProductRepository> products_;
  std::shared_ptr<repository::OutletRepository> outlets_;
};

}  // namespace processor
