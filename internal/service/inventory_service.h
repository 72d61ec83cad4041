/*
 * Declares the stock operations and the implementation that forwards them to a shared inventory
 * processor. The signatures split them in two groups: changes take a StockEditor next to the
 * scope, and reads take the scope alone with their search values. Most answers are contract types,
 * but StockEditor is a model type, so callers of the changing operations depend on the models as
 * well.
 */
#pragma once

#include <memory>
#include <vector>

#include "internal/contract/inventory_contract.h"
#include "internal/processor/inventory_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// Each operation acts in the caller's scope and answers the wire record, or
// the processor's error as it came. The changes name the user, whom the
// stock ledger records.
class InventoryService {
 public:
  // Allows deletion through the base pointer, which would otherwise be undefined behavior for a
  // derived object.
  virtual ~InventoryService() = default;

  // Takes no row id: the request carries the product and outlet that pick the row. The answer is
  // the row the processor returned.
  virtual util::Result<contract::InventoryResponse> AdjustInventory(
      const util::OrganizationScope& scope, const models::StockEditor& editor,
      const contract::AdjustInventoryRequest& request) = 0;
  virtual util::Result<contract::InventoryResponse> CreateInventory(
      const util::OrganizationScope& scope, const models::StockEditor& editor,
      const contract::CreateInventoryRequest& request) = 0;
  // The editor is required even though no row comes back, because a deletion is a change like the
  // others.
  virtual util::Status DeleteInventory(const util::OrganizationScope& scope,
                                       const models::StockEditor& editor, const util::Uuid& id) = 0;
  virtual util::Result<contract::InventoryResponse> GetInventoryByID(
      const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  // Answers a bare vector, as GetZeroStockItems does, so there is no wrapper to carry page or
  // total values.
  virtual util::Result<std::vector<contract::InventoryResponse>> GetLowStockItems(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) = 0;
  virtual util::Result<std::vector<contract::InventoryResponse>> GetZeroStockItems(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) = 0;
  virtual util::Result<contract::ListInventoryResponse> ListInventory(
      const util::OrganizationScope& scope, const contract::ListInventoryRequest& request) = 0;
  virtual util::Result<contract::InventoryResponse> UpdateInventory(
      const util::OrganizationScope& scope, const models::StockEditor& editor, const util::Uuid& id,
      const contract::UpdateInventoryRequest& request) = 0;
  // The history counterpart of ListInventory, with request and response types of its own.
  virtual util::Result<contract::ListInventoryMovementsResponse> ListInventoryMovements(
      const util::OrganizationScope& scope,
      const contract::ListInventoryMovementsRequest& request) = 0;
};

// Holds no stock figures itself. Two calls in a row each go to the processor, so the second does
// not reuse the answer of the first.
class InventoryServiceImpl final : public InventoryService {
 public:
  explicit InventoryServiceImpl(std::shared_ptr<processor::InventoryProcessor> processor)
      : processor_(std::move(processor)) {}

  // With override, a signature that drifts from the base class fails to compile instead of
  // silently declaring a new method.
  util::Result<contract::InventoryResponse> AdjustInventory(
      const util::OrganizationScope& scope, const models::StockEditor& editor,
      const contract::AdjustInventoryRequest& request) override;
  util::Result<contract::InventoryResponse> CreateInventory(
      const util::OrganizationScope& scope, const models::StockEditor& editor,
      const contract::CreateInventoryRequest& request) override;
  util::Status DeleteInventory(const util::OrganizationScope& scope,
                               const models::StockEditor& editor, const util::Uuid& id) override;
  util::Result<contract::InventoryResponse> GetInventoryByID(const util::OrganizationScope& scope,
                                                             const util::Uuid& id) override;
  util::Result<std::vector<contract::InventoryResponse>> GetLowStockItems(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) override;
  util::Result<std::vector<contract::InventoryResponse>> GetZeroStockItems(
      const util::OrganizationScope& scope, const util::Uuid& outlet_id) override;
  util::Result<contract::ListInventoryResponse> ListInventory(
      const util::OrganizationScope& scope, const contract::ListInventoryRequest& request) override;
  util::Result<contract::InventoryResponse> UpdateInventory(
      const util::OrganizationScope& scope, const models::StockEditor& editor, const util::Uuid& id,
      const contract::UpdateInventoryRequest& request) override;
  util::Result<contract::ListInventoryMovementsResponse> ListInventoryMovements(
      const util::OrganizationScope& scope,
      const contract::ListInventoryMovementsRequest& request) override;

 private:
  // Set by the constructor and dereferenced by the operations without a check, so a null pointer
  // must not be passed in.
  std::shared_ptr<processor::InventoryProcessor> processor_;
};

}  // namespace service
