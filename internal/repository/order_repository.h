#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/order.h"
#include "internal/repository/page.h"
#include "internal/util/clock.h"
#include "internal/util/result.h"

namespace repository {

// The orders a list or count matches: always one organization's.
struct OrderFilter {
  util::Uuid organization_id;
  std::optional<util::Uuid> outlet_id = std::nullopt;
  std::optional<util::Uuid> user_id = std::nullopt;
  std::optional<util::Uuid> customer_id = std::nullopt;
  std::optional<std::string> order_type = std::nullopt;
  std::optional<std::string> status = std::nullopt;
  std::optional<std::string> payment_status = std::nullopt;
  std::optional<bool> is_void = std::nullopt;
  std::optional<bool> is_refund = std::nullopt;
  // Inclusive bounds on created_at.
  std::optional<util::Timestamp> date_from = std::nullopt;
  std::optional<util::Timestamp> date_to = std::nullopt;
  // Part of the order number, any letter case; "%" and "_" keep their pattern meaning.
  std::optional<std::string> search = std::nullopt;
};

// Orders. Every operation runs on the executor it is given (the pool or an
// open transaction) and names the caller's organization: another
// organization's order is not found, changed or deleted. Single-row reads
// fail with "record not found". "With relations" means: the outlet, the
// items (created_at, then id) each with its product and variant, the
// payments (created_at, then id) each with its payment method and payment
// order items, loaded for all the rows of an answer in a fixed number of
// statements whatever their number.
class OrderRepository {
 public:
  virtual ~OrderRepository() = default;

  // Inserts the row (items are inserted separately); a nil id gets a fresh
  // UUID, created_at and updated_at are now; an empty number gets
  // "ORD/<unix seconds>". Another order of the outlet with the same number
  // fails with a unique-violation error.
  virtual util::Status Create(db::Executor& executor, entities::Order& order) = 0;
  virtual util::Result<entities::Order> GetByID(db::Executor& executor,
                                                const util::Uuid& organization_id,
                                                const util::Uuid& id) = 0;
  // GetByID inside tx, holding the row locked (FOR UPDATE) until tx ends:
  // every change of an order's totals or statuses reads it this way first.
  virtual util::Result<entities::Order> GetByIDForUpdate(db::Executor& tx,
                                                         const util::Uuid& organization_id,
                                                         const util::Uuid& id) = 0;
  virtual util::Result<entities::Order> GetWithRelations(db::Executor& executor,
                                                         const util::Uuid& organization_id,
                                                         const util::Uuid& id) = 0;
  // Writes every column but id, organization, created_at back by id and sets
  // updated_at to now (also in order).
  virtual util::Status Update(db::Executor& executor, entities::Order& order) = 0;
  // One page, newest first (created_at, then id, descending), with relations.
  virtual util::Result<Page<entities::Order>> List(db::Executor& executor,
                                                   const OrderFilter& filter, int limit,
                                                   std::int64_t offset) = 0;
  virtual util::Result<std::int64_t> Count(db::Executor& executor, const OrderFilter& filter) = 0;
  // Advances the month's counter of the organization's outlet in one atomic
  // statement (creating it at 1) and answers "ORD/<yyyy><mm>/<nnnnnn>" (six
  // digits at least). The month is the clock's, in the server's local time
  // zone. An outlet of another organization draws nothing: "record not found".
  virtual util::Result<std::string> GetNextOrderNumber(db::Executor& executor,
                                                       const util::Uuid& organization_id,
                                                       const util::Uuid& outlet_id) = 0;
  // Sets status, is_void, void_reason, voided_at (now), voided_by, updated_at.
  virtual util::Status VoidOrderWithStatus(db::Executor& executor,
                                           const util::Uuid& organization_id, const util::Uuid& id,
                                           const std::string& status, const std::string& reason,
                                           const util::Uuid& user_id) = 0;
  // VoidOrderWithStatus leaving the status as it is.
  virtual util::Status VoidOrder(db::Executor& executor, const util::Uuid& organization_id,
                                 const util::Uuid& id, const std::string& reason,
                                 const util::Uuid& user_id) = 0;
  // Sets is_refund, refund_reason, refunded_at (now), refunded_by, updated_at.
  virtual util::Status RefundOrder(db::Executor& executor, const util::Uuid& organization_id,
                                   const util::Uuid& id, const std::string& reason,
                                   const util::Uuid& user_id) = 0;
  virtual util::Status UpdatePaymentStatus(db::Executor& executor,
                                           const util::Uuid& organization_id, const util::Uuid& id,
                                           const std::string& payment_status) = 0;
  virtual util::Status UpdateStatus(db::Executor& executor, const util::Uuid& organization_id,
                                    const util::Uuid& id, const std::string& status) = 0;
  // Order numbers are unique per outlet, so the number names an outlet's order.
  virtual util::Result<entities::Order> GetByOrderNumber(db::Executor& executor,
                                                         const util::Uuid& organization_id,
                                                         const util::Uuid& outlet_id,
                                                         const std::string& order_number) = 0;
  virtual util::Result<bool> ExistsByOrderNumber(db::Executor& executor,
                                                 const util::Uuid& organization_id,
                                                 const util::Uuid& outlet_id,
                                                 const std::string& order_number) = 0;
  virtual util::Status Delete(db::Executor& executor, const util::Uuid& organization_id,
                              const util::Uuid& id) = 0;
};

class OrderRepositoryImpl final : public OrderRepository {
 public:
  explicit OrderRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, entities::Order& order) override;
  util::Result<entities::Order> GetByID(db::Executor& executor, const util::Uuid& organization_id,
                                        const util::Uuid& id) override;
  util::Result<entities::Order> GetByIDForUpdate(db::Executor& tx,
                                                 const util::Uuid& organization_id,
                                                 const util::Uuid& id) override;
  util::Result<entities::Order> GetWithRelations(db::Executor& executor,
                                                 const util::Uuid& organization_id,
                                                 const util::Uuid& id) override;
  util::Status Update(db::Executor& executor, entities::Order& order) override;
  util::Result<Page<entities::Order>> List(db::Executor& executor, const OrderFilter& filter,
                                           int limit, std::int64_t offset) override;
  util::Result<std::int64_t> Count(db::Executor& executor, const OrderFilter& filter) override;
  util::Result<std::string> GetNextOrderNumber(db::Executor& executor,
                                               const util::Uuid& organization_id,
                                               const util::Uuid& outlet_id) override;
  util::Status VoidOrderWithStatus(db::Executor& executor, const util::Uuid& organization_id,
                                   const util::Uuid& id, const std::string& status,
                                   const std::string& reason, const util::Uuid& user_id) override;
  util::Status VoidOrder(db::Executor& executor, const util::Uuid& organization_id,
                         const util::Uuid& id, const std::string& reason,
                         const util::Uuid& user_id) override;
  util::Status RefundOrder(db::Executor& executor, const util::Uuid& organization_id,
                           const util::Uuid& id, const std::string& reason,
                           const util::Uuid& user_id) override;
  util::Status UpdatePaymentStatus(db::Executor& executor, const util::Uuid& organization_id,
                                   const util::Uuid& id,
                                   const std::string& payment_status) override;
  util::Status UpdateStatus(db::Executor& executor, const util::Uuid& organization_id,
                            const util::Uuid& id, const std::string& status) override;
  util::Result<entities::Order> GetByOrderNumber(db::Executor& executor,
                                                 const util::Uuid& organization_id,
                                                 const util::Uuid& outlet_id,
                                                 const std::string& order_number) override;
  util::Result<bool> ExistsByOrderNumber(db::Executor& executor, const util::Uuid& organization_id,
                                         const util::Uuid& outlet_id,
                                         const std::string& order_number) override;
  util::Status Delete(db::Executor& executor, const util::Uuid& organization_id,
                      const util::Uuid& id) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

// The formatted number of a month's running count: "ORD/%04d%02d/%06d".
std::string FormatOrderNumber(int year, int month, std::int64_t sequence);

// An outlet with its orders (created_at, then id), each with relations.
struct OutletWithOrders {
  entities::Outlet outlet;
  std::vector<entities::Order> orders;
};

// The organization's orders at the outlet (created_at, then id) with
// relations: the relation the outlet read loads.
util::Result<std::vector<entities::Order>> SelectOrdersOfOutlet(db::Executor& executor,
                                                                const util::Uuid& organization_id,
                                                                const util::Uuid& outlet_id);

}  // namespace repository
