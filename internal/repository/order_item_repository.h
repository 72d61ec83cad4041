#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/order.h"
#include "internal/util/clock.h"
#include "internal/util/result.h"

namespace repository {

// Order items. An item has no organization column: every statement joins its
// order and names the caller's organization, so another organization's item
// is not found, changed or deleted.
class OrderItemRepository {
 public:
  virtual ~OrderItemRepository() = default;

  // Inserts the rows in one statement, each a new item of the same order of
  // the organization; nil ids get fresh UUIDs, created_at and updated_at are
  // now; an empty modifiers list and an empty metadata object take the
  // column defaults. Every product is share-locked first (the lock every
  // writer of rows naming a product takes), so a product delete cannot slip
  // between; an order of another organization inserts nothing and answers
  // "record not found". Run it on the transaction that writes the order.
  virtual util::Status CreateMany(db::Executor& tx, const util::Uuid& organization_id,
                                  std::vector<entities::OrderItem>& items) = 0;
  virtual util::Result<entities::OrderItem> GetByID(db::Executor& executor,
                                                    const util::Uuid& organization_id,
                                                    const util::Uuid& id) = 0;
  // The order's items (created_at, then id) with their products and variants.
  virtual util::Result<std::vector<entities::OrderItem>> GetByOrderID(
      db::Executor& executor, const util::Uuid& organization_id, const util::Uuid& order_id) = 0;
  // Writes every column but id, order and created_at back and sets updated_at.
  virtual util::Status Update(db::Executor& executor, const util::Uuid& organization_id,
                              entities::OrderItem& item) = 0;
  virtual util::Status UpdateStatus(db::Executor& executor, const util::Uuid& organization_id,
                                    const util::Uuid& id, const std::string& status) = 0;
  virtual util::Status Delete(db::Executor& executor, const util::Uuid& organization_id,
                              const util::Uuid& id) = 0;
};

class OrderItemRepositoryImpl final : public OrderItemRepository {
 public:
  explicit OrderItemRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status CreateMany(db::Executor& tx, const util::Uuid& organization_id,
                          std::vector<entities::OrderItem>& items) override;
  util::Result<entities::OrderItem> GetByID(db::Executor& executor,
                                            const util::Uuid& organization_id,
                                            const util::Uuid& id) override;
  util::Result<std::vector<entities::OrderItem>> GetByOrderID(db::Executor& executor,
                                                              const util::Uuid& organization_id,
                                                              const util::Uuid& order_id) override;
  util::Status Update(db::Executor& executor, const util::Uuid& organization_id,
                      entities::OrderItem& item) override;
  util::Status UpdateStatus(db::Executor& executor, const util::Uuid& organization_id,
                            const util::Uuid& id, const std::string& status) override;
  util::Status Delete(db::Executor& executor, const util::Uuid& organization_id,
                      const util::Uuid& id) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

// The items of these orders (created_at, then id) with products and
// variants, in a fixed number of statements: the relation the order reads load.
util::Result<std::vector<entities::OrderItem>> SelectItemsOfOrders(
    db::Executor& executor, const util::Uuid& organization_id,
    const std::vector<util::Uuid>& order_ids);

}  // namespace repository
