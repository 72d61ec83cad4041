#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/inventory_movement.h"
#include "internal/repository/page.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// The movements a list or count matches, among the scope's.
struct InventoryMovementFilter {
  std::optional<util::Uuid> outlet_id = std::nullopt;
  std::optional<util::Uuid> item_id = std::nullopt;
  std::optional<util::Uuid> order_id = std::nullopt;
  std::optional<util::Uuid> payment_id = std::nullopt;
  std::optional<util::Uuid> user_id = std::nullopt;
  std::optional<std::string> movement_type = std::nullopt;
  std::optional<std::string> reference_type = std::nullopt;
  // Matches anywhere in the product's name or the reason, any letter case;
  // only movements of a product of the organization can match.
  std::optional<std::string> search = std::nullopt;
  // Inclusive bounds on created_at.
  std::optional<util::Timestamp> date_from = std::nullopt;
  std::optional<util::Timestamp> date_to = std::nullopt;
};

// The stock ledger: rows are only inserted. Every operation runs on the
// executor it is given (the pool or an open transaction) and names the
// caller's organization: another organization's movement is not found. Lists
// are newest first (created_at, then id, descending); "with product" means
// each row's product and its category are loaded, "with order and payment"
// the rows of the order and the payment a movement names. Relations load in
// a fixed number of statements whatever the number of movements.
class InventoryMovementRepository {
 public:
  virtual ~InventoryMovementRepository() = default;

  // Inserts the row in the scope's organization, whatever the movement
  // carries; a nil id gets a fresh UUID, created_at is now, zero
  // costs and an empty metadata object take the column defaults. Given the
  // transaction that changes the stock row, the movement commits or rolls
  // back with that change.
  virtual util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::InventoryMovement& movement) = 0;
  // Create for every movement in one statement, each stamped a microsecond
  // after the one before it (so they list in the order given); zero costs and
  // an empty metadata object are stored as the column defaults would.
  virtual util::Status CreateMany(db::Executor& executor, const util::OrganizationScope& scope,
                                  std::vector<entities::InventoryMovement>& movements) = 0;
  virtual util::Result<entities::InventoryMovement> GetByID(db::Executor& executor,
                                                            const util::OrganizationScope& scope,
                                                            const util::Uuid& id) = 0;
  // GetByID with the outlet, the product, the order and the payment loaded.
  virtual util::Result<entities::InventoryMovement> GetWithRelations(
      db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  // With product.
  virtual util::Result<std::vector<entities::InventoryMovement>> GetByOrderID(
      db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& order_id) = 0;
  // With product.
  virtual util::Result<std::vector<entities::InventoryMovement>> GetByPaymentID(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& payment_id) = 0;
  // With product.
  virtual util::Result<std::vector<entities::InventoryMovement>> GetByReference(
      db::Executor& executor, const util::OrganizationScope& scope,
      const std::string& reference_type, const util::Uuid& reference_id) = 0;
  // One page of the product's movements at the outlet, with product, order and payment.
  virtual util::Result<Page<entities::InventoryMovement>> GetByProductAndOutlet(
      db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& product_id,
      const util::Uuid& outlet_id, int limit, std::int64_t offset) = 0;
  // One page, with product, outlet, order and payment.
  virtual util::Result<Page<entities::InventoryMovement>> List(
      db::Executor& executor, const util::OrganizationScope& scope,
      const InventoryMovementFilter& filter, int limit, std::int64_t offset) = 0;
  // The total of List, loading nothing.
  virtual util::Result<std::int64_t> Count(db::Executor& executor,
                                           const util::OrganizationScope& scope,
                                           const InventoryMovementFilter& filter) = 0;
};

class InventoryMovementRepositoryImpl final : public InventoryMovementRepository {
 public:
  explicit InventoryMovementRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::InventoryMovement& movement) override;
  util::Status CreateMany(db::Executor& executor, const util::OrganizationScope& scope,
                          std::vector<entities::InventoryMovement>& movements) override;
  util::Result<entities::InventoryMovement> GetByID(db::Executor& executor,
                                                    const util::OrganizationScope& scope,
                                                    const util::Uuid& id) override;
  util::Result<entities::InventoryMovement> GetWithRelations(db::Executor& executor,
                                                             const util::OrganizationScope& scope,
                                                             const util::Uuid& id) override;
  util::Result<std::vector<entities::InventoryMovement>> GetByOrderID(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& order_id) override;
  util::Result<std::vector<entities::InventoryMovement>> GetByPaymentID(
      db::Executor& executor, const util::OrganizationScope& scope,
      const util::Uuid& payment_id) override;
  util::Result<std::vector<entities::InventoryMovement>> GetByReference(
      db::Executor& executor, const util::OrganizationScope& scope,
      const std::string& reference_type, const util::Uuid& reference_id) override;
  util::Result<Page<entities::InventoryMovement>> GetByProductAndOutlet(
      db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& product_id,
      const util::Uuid& outlet_id, int limit, std::int64_t offset) override;
  util::Result<Page<entities::InventoryMovement>> List(db::Executor& executor,
                                                       const util::OrganizationScope& scope,
                                                       const InventoryMovementFilter& filter,
                                                       int limit, std::int64_t offset) override;
  util::Result<std::int64_t> Count(db::Executor& executor, const util::OrganizationScope& scope,
                                   const InventoryMovementFilter& filter) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

}  // namespace repository
