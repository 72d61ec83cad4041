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
#include "internal/util/money.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// A drawn order number with the tax rate of the outlet it was drawn for.
struct DrawnNumber {
  std::string order_number;
  util::Rate tax_rate;
};

// The orders a list or count matches: always one organization's.
struct OrderFilter {
  util::OrganizationScope scope{util::Uuid()};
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

class OrderRepository;

// An order read under its row lock (FOR UPDATE) or just inserted by the
// transaction that holds it: the only way to change an order or its lines.
// Only an OrderRepository makes one, so no code path can change an order it
// has not locked. Its id and organization are those read; the row may be
// changed and written back with Update.
class LockedOrder {
 public:
  LockedOrder(LockedOrder&&) = default;
  LockedOrder& operator=(LockedOrder&&) = default;
  LockedOrder(const LockedOrder&) = delete;
  LockedOrder& operator=(const LockedOrder&) = delete;

  const util::Uuid& id() const { return id_; }
  const util::OrganizationScope& scope() const { return scope_; }
  const entities::Order& row() const { return row_; }
  entities::Order& row() { return row_; }

 private:
  friend class OrderRepository;
  explicit LockedOrder(entities::Order row)
      : id_(row.id), scope_(row.organization_id), row_(std::move(row)) {}

  util::Uuid id_;
  util::OrganizationScope scope_;
  entities::Order row_;
};

// Orders. Every operation runs on the executor it is given (the pool or an
// open transaction) and names the caller's organization: another
// organization's order is not found, changed or deleted. Single-row reads
// fail with "record not found". "With relations" means: the outlet, the
// items (created_at, then id) each with its product and variant, the
// payments (created_at, then id) each with its payment method and payment
// order items, loaded for all the rows of an answer in a fixed number of
// statements whatever their number. The changes take the LockedOrder of
// the transaction they run on.
class OrderRepository {
 public:
  virtual ~OrderRepository() = default;

  // Inserts the row in tx (items are inserted separately); a nil id gets a
  // fresh UUID, created_at and updated_at are now; an empty number gets
  // "ORD/<unix seconds>". The order is locked by its own insert until tx
  // ends: the answer is its handle, holding the row as stored. Another order
  // of the outlet with the same number fails with a unique-violation error.
  virtual util::Result<LockedOrder> Create(db::Executor& tx, entities::Order order) = 0;
  virtual util::Result<entities::Order> GetByID(db::Executor& executor,
                                                const util::OrganizationScope& scope,
                                                const util::Uuid& id) = 0;
  // GetByID inside tx, holding the row locked (FOR UPDATE) until tx ends:
  // every change of an order or its lines starts here.
  virtual util::Result<LockedOrder> GetByIDForUpdate(db::Executor& tx,
                                                     const util::OrganizationScope& scope,
                                                     const util::Uuid& id) = 0;
  virtual util::Result<entities::Order> GetWithRelations(db::Executor& executor,
                                                         const util::OrganizationScope& scope,
                                                         const util::Uuid& id) = 0;
  // The order with its items, each with its product's name and its variant's
  // name only: what an order answer shows, in a fixed number of statements.
  virtual util::Result<entities::Order> GetForAnswer(db::Executor& executor,
                                                     const util::OrganizationScope& scope,
                                                     const util::Uuid& id) = 0;
  // Writes every column of the locked row but id, organization, created_at
  // back and sets updated_at to now (also in the row).
  virtual util::Status Update(db::Executor& tx, LockedOrder& order) = 0;
  // One page, newest first (created_at, then id, descending), with the items
  // as GetForAnswer loads them.
  virtual util::Result<Page<entities::Order>> List(db::Executor& executor,
                                                   const OrderFilter& filter, int limit,
                                                   std::int64_t offset) = 0;
  virtual util::Result<std::int64_t> Count(db::Executor& executor, const OrderFilter& filter) = 0;
  // Advances the month's counter of the organization's outlet in one atomic
  // statement (creating it at 1) and answers "ORD/<yyyy><mm>/<nnnnnn>" (six
  // digits at least) with the outlet's tax rate. The month is the clock's, in
  // the server's local time zone. An outlet of another organization draws
  // nothing: "record not found".
  virtual util::Result<DrawnNumber> GetNextOrderNumber(db::Executor& executor,
                                                       const util::OrganizationScope& scope,
                                                       const util::Uuid& outlet_id) = 0;
  // Sets status, is_void, void_reason, voided_at (now), voided_by, updated_at.
  virtual util::Status VoidOrderWithStatus(db::Executor& tx, LockedOrder& order,
                                           const std::string& status, const std::string& reason,
                                           const util::Uuid& user_id) = 0;
  // VoidOrderWithStatus leaving the status as it is.
  virtual util::Status VoidOrder(db::Executor& tx, LockedOrder& order, const std::string& reason,
                                 const util::Uuid& user_id) = 0;
  // Sets is_refund, refund_reason, refunded_at (now), refunded_by, updated_at.
  virtual util::Status RefundOrder(db::Executor& tx, LockedOrder& order, const std::string& reason,
                                   const util::Uuid& user_id) = 0;
  virtual util::Status UpdatePaymentStatus(db::Executor& tx, LockedOrder& order,
                                           const std::string& payment_status) = 0;
  virtual util::Status UpdateStatus(db::Executor& tx, LockedOrder& order,
                                    const std::string& status) = 0;
  // Sets payment_status and status "completed" in one statement: the order's
  // balance is paid.
  virtual util::Status MarkFullyPaid(db::Executor& tx, LockedOrder& order) = 0;
  // Order numbers are unique per outlet, so the number names an outlet's order.
  virtual util::Result<entities::Order> GetByOrderNumber(db::Executor& executor,
                                                         const util::OrganizationScope& scope,
                                                         const util::Uuid& outlet_id,
                                                         const std::string& order_number) = 0;
  virtual util::Result<bool> ExistsByOrderNumber(db::Executor& executor,
                                                 const util::OrganizationScope& scope,
                                                 const util::Uuid& outlet_id,
                                                 const std::string& order_number) = 0;
  // Deletes the locked order; the handle names no row afterwards.
  virtual util::Status Delete(db::Executor& tx, LockedOrder order) = 0;
  // Whether an order of this id exists in any organization: no row data. Only
  // for the answer that tells another organization's order from an unknown
  // one, asked after the scoped read found nothing.
  virtual util::Result<bool> ExistsInAnyOrganization(db::Executor& executor,
                                                     const util::Uuid& id) = 0;

 protected:
  // The handle of a row this repository has just locked or inserted in tx.
  static LockedOrder Locked(entities::Order row) { return LockedOrder(std::move(row)); }
};

class OrderRepositoryImpl final : public OrderRepository {
 public:
  explicit OrderRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Result<LockedOrder> Create(db::Executor& tx, entities::Order order) override;
  util::Result<entities::Order> GetByID(db::Executor& executor,
                                        const util::OrganizationScope& scope,
                                        const util::Uuid& id) override;
  util::Result<LockedOrder> GetByIDForUpdate(db::Executor& tx, const util::OrganizationScope& scope,
                                             const util::Uuid& id) override;
  util::Result<entities::Order> GetWithRelations(db::Executor& executor,
                                                 const util::OrganizationScope& scope,
                                                 const util::Uuid& id) override;
  util::Result<entities::Order> GetForAnswer(db::Executor& executor,
                                             const util::OrganizationScope& scope,
                                             const util::Uuid& id) override;
  util::Status Update(db::Executor& tx, LockedOrder& order) override;
  util::Result<Page<entities::Order>> List(db::Executor& executor, const OrderFilter& filter,
                                           int limit, std::int64_t offset) override;
  util::Result<std::int64_t> Count(db::Executor& executor, const OrderFilter& filter) override;
  util::Result<DrawnNumber> GetNextOrderNumber(db::Executor& executor,
                                               const util::OrganizationScope& scope,
                                               const util::Uuid& outlet_id) override;
  util::Status VoidOrderWithStatus(db::Executor& tx, LockedOrder& order, const std::string& status,
                                   const std::string& reason, const util::Uuid& user_id) override;
  util::Status VoidOrder(db::Executor& tx, LockedOrder& order, const std::string& reason,
                         const util::Uuid& user_id) override;
  util::Status RefundOrder(db::Executor& tx, LockedOrder& order, const std::string& reason,
                           const util::Uuid& user_id) override;
  util::Status UpdatePaymentStatus(db::Executor& tx, LockedOrder& order,
                                   const std::string& payment_status) override;
  util::Status UpdateStatus(db::Executor& tx, LockedOrder& order,
                            const std::string& status) override;
  util::Status MarkFullyPaid(db::Executor& tx, LockedOrder& order) override;
  util::Result<entities::Order> GetByOrderNumber(db::Executor& executor,
                                                 const util::OrganizationScope& scope,
                                                 const util::Uuid& outlet_id,
                                                 const std::string& order_number) override;
  util::Result<bool> ExistsByOrderNumber(db::Executor& executor,
                                         const util::OrganizationScope& scope,
                                         const util::Uuid& outlet_id,
                                         const std::string& order_number) override;
  util::Status Delete(db::Executor& tx, LockedOrder order) override;
  util::Result<bool> ExistsInAnyOrganization(db::Executor& executor, const util::Uuid& id) override;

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

// The organization's orders among these ids, without relations, in one
// statement: the relation the ledger reads load. Unknown and foreign ids are
// simply absent.
util::Result<std::vector<entities::Order>> SelectOrdersByIDs(db::Executor& executor,
                                                             const util::OrganizationScope& scope,
                                                             const std::vector<util::Uuid>& ids);

// The organization's orders at the outlet (created_at, then id) with
// relations: the relation the outlet read loads.
util::Result<std::vector<entities::Order>> SelectOrdersOfOutlet(db::Executor& executor,
                                                                const util::Uuid& organization_id,
                                                                const util::Uuid& outlet_id);

}  // namespace repository
