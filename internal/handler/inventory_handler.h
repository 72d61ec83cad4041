/*
 * Declares the HTTP handler for stock and its ledger, which joins a service that does the work
 * with a validator that checks requests first. The operations are const and return nothing: their
 * whole outcome is what they write into the response.
 */
#pragma once

#include <memory>

#include "internal/http/http_types.h"
#include "internal/service/inventory_service.h"
#include "internal/validator/inventory_validator.h"

namespace handler {

// Every operation acts inside the caller's organization; the changes are
// recorded in the stock ledger under the caller's name.
class InventoryHandler final {
 public:
  // Neither pointer may be null, because the operations call through them without a test.
  InventoryHandler(std::shared_ptr<service::InventoryService> service,
                   std::shared_ptr<validator::InventoryValidator> validator)
      : service_(std::move(service)), validator_(std::move(validator)) {}

  void CreateInventory(http::Request& request, http::Response& response) const;
  void ListInventory(http::Request& request, http::Response& response) const;
  void GetInventory(http::Request& request, http::Response& response) const;
  void UpdateInventory(http::Request& request, http::Response& response) const;
  void DeleteInventory(http::Request& request, http::Response& response) const;
  void AdjustInventory(http::Request& request, http::Response& response) const;
  // Reads the path parameter "outlet_id", not "id", so its route has to use that name; the same
  // holds for GetZeroStockItems.
  void GetLowStockItems(http::Request& request, http::Response& response) const;
  void GetZeroStockItems(http::Request& request, http::Response& response) const;
  void ListInventoryMovements(http::Request& request, http::Response& response) const;

 private:
  std::shared_ptr<service::InventoryService> service_;
  std::shared_ptr<validator::InventoryValidator> validator_;
};

}  // namespace handler
