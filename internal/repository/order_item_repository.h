#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/order.h"
#include "internal/repository/order_repository.h"
#include "internal/util/clock.h"
#include "internal/util/money.h"
#include "internal/util/result.h"

namespace repository {

// The catalogue rows that price the lines of one request.
struct LinePricing {
  std::vector<entities::Product> products;         // id, name, price, cost
  std::vector<entities::ProductVariant> variants;  // id, product_id, name, price_modifier, cost
};

// What the lines of one order hold: their number and the bytes of their
// notes, modifiers and metadata as JSON text (notes as a JSON string, so
// characters an answer escapes count as answered).
struct LineTotals {
  std::int64_t lines = 0;
  std::int64_t text_bytes = 0;
};

// Units of one line to void, and what they cost at the line's unit price.
struct LineVoid {
  util::Uuid item_id;
  std::int64_t quantity = 0;
  util::Money amount;
};

// Order items. An item has no organization column: every statement joins its
// order and names the caller's organization, so another organization's item
// is not found, changed or deleted. Every change takes the LockedOrder of the
// transaction it runs on and touches only that order's lines.
class OrderItemRepository {
 public:
  virtual ~OrderItemRepository() = default;

  // Inserts the rows in one statement, each a new item of the locked order;
  // nil ids get fresh UUIDs, created_at and updated_at are now; an empty
  // modifiers list and an empty metadata object take the column defaults.
  // Every product is share-locked first (the lock every writer of rows
  // naming a product takes), so a product delete cannot slip between; a
  // product of another organization inserts nothing and answers "record not
  // found".
  virtual util::Status CreateMany(db::Executor& tx, const LockedOrder& order,
                                  std::vector<entities::OrderItem>& items) = 0;
  // The organization's products and variants among these ids, in one
  // statement; an unknown or foreign id is simply absent.
  virtual util::Result<LinePricing> GetPricing(db::Executor& executor,
                                               const util::OrganizationScope& scope,
                                               const std::vector<util::Uuid>& product_ids,
                                               const std::vector<util::Uuid>& variant_ids) = 0;
  // The lines of the locked order as its lock holds them.
  virtual util::Result<LineTotals> TotalsOfOrder(db::Executor& tx, const LockedOrder& order) = 0;
  virtual util::Result<entities::OrderItem> GetByID(db::Executor& executor,
                                                    const util::OrganizationScope& scope,
                                                    const util::Uuid& id) = 0;
  // The order's items (created_at, then id) with their products and variants.
  virtual util::Result<std::vector<entities::OrderItem>> GetByOrderID(
      db::Executor& executor, const util::OrganizationScope& scope, const util::Uuid& order_id) = 0;
  // The locked order's items (created_at, then id) without relations, in one
  // statement: what a change under the order's lock works from.
  virtual util::Result<std::vector<entities::OrderItem>> GetByLockedOrder(
      db::Executor& tx, const LockedOrder& order) = 0;
  // Writes every column but id, order and created_at back and sets updated_at.
  virtual util::Status Update(db::Executor& tx, const LockedOrder& order,
                              entities::OrderItem& item) = 0;
  virtual util::Status UpdateStatus(db::Executor& tx, const LockedOrder& order,
                                    const util::Uuid& id, const std::string& status) = 0;
  // Adds quantity and amount to the line's refunded ones in one statement,
  // sets its two refund flags from the new quantity, the reason, refunded_at
  // (now), refunded_by and updated_at; the status stays. A quantity that
  // would take the line past its own changes nothing: "record not found".
  virtual util::Status RefundOrderItem(db::Executor& tx, const LockedOrder& order,
                                       const util::Uuid& id, std::int64_t quantity,
                                       const std::string& reason, util::Money amount,
                                       const util::Uuid& user_id) = 0;
  virtual util::Status Delete(db::Executor& tx, const LockedOrder& order, const util::Uuid& id) = 0;
  // Records more units of the locked order's lines as voided, all in one
  // statement (the lines named once each): refund_quantity and refund_amount
  // grow by the void's quantity and amount, the two flags follow, the
  // reason, time (now), user and status "cancelled" are set. Answers the ids
  // of the lines changed; a line with fewer units left than its void's
  // quantity is left as it is and out of the answer, as a line of another
  // order or organization is.
  virtual util::Result<std::vector<util::Uuid>> VoidOrderItems(db::Executor& tx,
                                                               const LockedOrder& order,
                                                               const std::vector<LineVoid>& voids,
                                                               const std::string& reason,
                                                               const util::Uuid& user_id) = 0;
};

class OrderItemRepositoryImpl final : public OrderItemRepository {
 public:
  explicit OrderItemRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status CreateMany(db::Executor& tx, const LockedOrder& order,
                          std::vector<entities::OrderItem>& items) override;
  util::Result<LinePricing> GetPricing(db::Executor& executor, const util::OrganizationScope& scope,
                                       const std::vector<util::Uuid>& product_ids,
                                       const std::vector<util::Uuid>& variant_ids) override;
  util::Result<LineTotals> TotalsOfOrder(db::Executor& tx, const LockedOrder& order) override;
  util::Result<entities::OrderItem> GetByID(db::Executor& executor,
                                            const util::OrganizationScope& scope,
                                            const util::Uuid& id) override;
  util::Result<std::vector<entities::OrderItem>> GetByLockedOrder(
      db::Executor& tx, const LockedOrder& order) override;
  util::Result<std::vector<entities::OrderItem>> GetByOrderID(db::Executor& executor,
                                                              const util::OrganizationScope& scope,
                                                              const util::Uuid& order_id) override;
  util::Status Update(db::Executor& tx, const LockedOrder& order,
                      entities::OrderItem& item) override;
  util::Status UpdateStatus(db::Executor& tx, const LockedOrder& order, const util::Uuid& id,
                            const std::string& status) override;
  util::Status RefundOrderItem(db::Executor& tx, const LockedOrder& order, const util::Uuid& id,
                               std::int64_t quantity, const std::string& reason, util::Money amount,
                               const util::Uuid& user_id) override;
  util::Status Delete(db::Executor& tx, const LockedOrder& order, const util::Uuid& id) override;
  util::Result<std::vector<util::Uuid>> VoidOrderItems(db::Executor& tx, const LockedOrder& order,
                                                       const std::vector<LineVoid>& voids,
                                                       const std::string& reason,
                                                       const util::Uuid& user_id) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

// The items of these orders (created_at, then id) with products and
// variants, in a fixed number of statements: the relation the order reads load.
util::Result<std::vector<entities::OrderItem>> SelectItemsOfOrders(
    db::Executor& executor, const util::Uuid& organization_id,
    const std::vector<util::Uuid>& order_ids);

// The same items with only their product's and variant's names: what an
// order answer shows, in one statement.
util::Result<std::vector<entities::OrderItem>> SelectNamedItemsOfOrders(
    db::Executor& executor, const util::Uuid& organization_id,
    const std::vector<util::Uuid>& order_ids);

}  // namespace repository
