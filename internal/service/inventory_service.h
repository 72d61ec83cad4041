/*
 * Declares the stock operations and the implementation that forwards them to an inventory
 * processor. The first parameter tells the two groups apart: changes take a StockEditor, while
 * reads by id and stock alerts take a bare organization id. The two listings take just a request,
 * which has to carry its own scope. Success and failure both come back as a response, so callers
 * have no separate error to test.
 */
#pragma once

#include <memory>

#include "internal/contract/inventory_contract.h"
#include "internal/contract/response.h"
#include "internal/processor/inventory_processor.h"

namespace service {

// Each operation answers the finished envelope inside the caller's
// organization; a processor failure becomes one error with code "900" and
// entity "inventory_service". The changes name the user, whom the stock
// ledger records.
class InventoryService {
 public:
  // Makes deletion through the interface pointer run the implementation's destructor.
  virtual ~InventoryService() = default;

  // Names its row by the product and outlet inside the request, so there is no id parameter.
  virtual contract::Response AdjustInventory(const models::StockEditor& editor,
                                             const contract::AdjustInventoryRequest& request) = 0;
  virtual contract::Response CreateInventory(const models::StockEditor& editor,
                                             const contract::CreateInventoryRequest& request) = 0;
  // Needs the editor and not just an organization id, since a removal is a stock change too.
  virtual contract::Response DeleteInventory(const models::StockEditor& editor,
                                             const util::Uuid& id) = 0;
  virtual contract::Response GetInventoryByID(const util::Uuid& organization_id,
                                              const util::Uuid& id) = 0;
  // Organization first, then outlet. Both are util::Uuid, so a swap would compile and query with
  // the wrong ids.
  virtual contract::Response GetLowStockItems(const util::Uuid& organization_id,
                                              const util::Uuid& outlet_id) = 0;
  virtual contract::Response GetZeroStockItems(const util::Uuid& organization_id,
                                               const util::Uuid& outlet_id) = 0;
  virtual contract::Response ListInventory(const contract::ListInventoryRequest& request) = 0;
  // Addresses the row by its own id; use AdjustInventory when only the product and outlet are
  // known.
  virtual contract::Response UpdateInventory(const models::StockEditor& editor,
                                             const util::Uuid& id,
                                             const contract::UpdateInventoryRequest& request) = 0;
  virtual contract::Response ListInventoryMovements(
      const contract::ListInventoryMovementsRequest& request) = 0;
};

class InventoryServiceImpl final : public InventoryService {
 public:
  // Explicit, so a processor pointer never turns into a service by implicit conversion. The
  // pointer must not be null, because every operation uses it.
  explicit InventoryServiceImpl(std::shared_ptr<processor::InventoryProcessor> processor)
      : processor_(std::move(processor)) {}

  contract::Response AdjustInventory(const models::StockEditor& editor,
                                     const contract::AdjustInventoryRequest& request) override;
  contract::Response CreateInventory(const models::StockEditor& editor,
                                     const contract::CreateInventoryRequest& request) override;
  contract::Response DeleteInventory(const models::StockEditor& editor,
                                     const util::Uuid& id) override;
  contract::Response GetInventoryByID(const util::Uuid& organization_id,
                                      const util::Uuid& id) override;
  contract::Response GetLowStockItems(const util::Uuid& organization_id,
                                      const util::Uuid& outlet_id) override;
  contract::Response GetZeroStockItems(const util::Uuid& organization_id,
                                       const util::Uuid& outlet_id) override;
  contract::Response ListInventory(const contract::ListInventoryRequest& request) override;
  contract::Response UpdateInventory(const models::StockEditor& editor, const util::Uuid& id,
                                     const contract::UpdateInventoryRequest& request) override;
  contract::Response ListInventoryMovements(
      const contract::ListInventoryMovementsRequest& request) override;

 private:
  // The only member. Operations keep nothing between calls, so whatever must persist has to live
  // behind the processor.
  std::shared_ptr<processor::InventoryProcessor> processor_;
};

}  // namespace service
