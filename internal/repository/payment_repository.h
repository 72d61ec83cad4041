#pragma once

#include <memory>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/order.h"
#include "internal/util/clock.h"
#include "internal/util/money.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// Payments. A payment has no organization column: every statement joins its
// order and names the caller's organization, so another organization's
// payment is not found, changed or deleted. "With relations" means the
// payment method and the payment order items.
class PaymentRepository {
 public:
  virtual ~PaymentRepository() = default;

  // Inserts the row and its payment order items; a nil id gets a fresh UUID;
  // split numbers of 0 store 1; an order of another organization inserts
  // nothing and answers "record not found".
  virtual util::Status Create(db::Executor& executor, const util::Uuid& organization_id,
                              entities::Payment& payment) = 0;
  // With relations.
  virtual util::Result<entities::Payment> GetByID(db::Executor& executor,
                                                  const util::Uuid& organization_id,
                                                  const util::Uuid& id) = 0;
  // With relations, created_at then id.
  virtual util::Result<std::vector<entities::Payment>> GetByOrderID(
      db::Executor& executor, const util::Uuid& organization_id, const util::Uuid& order_id) = 0;
  // The sum of the order's completed payments; 0 when there are none.
  virtual util::Result<util::Money> GetTotalPaidByOrderID(db::Executor& executor,
                                                          const util::Uuid& organization_id,
                                                          const util::Uuid& order_id) = 0;
  // Writes every column but id, order and created_at back and sets updated_at.
  virtual util::Status Update(db::Executor& executor, const util::Uuid& organization_id,
                              entities::Payment& payment) = 0;
  virtual util::Status UpdateStatus(db::Executor& executor, const util::Uuid& organization_id,
                                    const util::Uuid& id, const std::string& status) = 0;
  // Sets refund_amount, refund_reason, refunded_at (now), refunded_by, status
  // "refunded" and updated_at.
  virtual util::Status RefundPayment(db::Executor& executor, const util::Uuid& organization_id,
                                     const util::Uuid& id, util::Money amount,
                                     const std::string& reason, const util::Uuid& user_id) = 0;
  virtual util::Status Delete(db::Executor& executor, const util::Uuid& organization_id,
                              const util::Uuid& id) = 0;
};

class PaymentRepositoryImpl final : public PaymentRepository {
 public:
  explicit PaymentRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, const util::Uuid& organization_id,
                      entities::Payment& payment) override;
  util::Result<entities::Payment> GetByID(db::Executor& executor, const util::Uuid& organization_id,
                                          const util::Uuid& id) override;
  util::Result<std::vector<entities::Payment>> GetByOrderID(db::Executor& executor,
                                                            const util::Uuid& organization_id,
                                                            const util::Uuid& order_id) override;
  util::Result<util::Money> GetTotalPaidByOrderID(db::Executor& executor,
                                                  const util::Uuid& organization_id,
                                                  const util::Uuid& order_id) override;
  util::Status Update(db::Executor& executor, const util::Uuid& organization_id,
                      entities::Payment& payment) override;
  util::Status UpdateStatus(db::Executor& executor, const util::Uuid& organization_id,
                            const util::Uuid& id, const std::string& status) override;
  util::Status RefundPayment(db::Executor& executor, const util::Uuid& organization_id,
                             const util::Uuid& id, util::Money amount, const std::string& reason,
                             const util::Uuid& user_id) override;
  util::Status Delete(db::Executor& executor, const util::Uuid& organization_id,
                      const util::Uuid& id) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

// The payments of these orders (created_at, then id) with relations, in a
// fixed number of statements: the relation the order reads load.
util::Result<std::vector<entities::Payment>> SelectPaymentsOfOrders(
    db::Executor& executor, const util::Uuid& organization_id,
    const std::vector<util::Uuid>& order_ids);

// The organization's payments among these ids, without relations, in one
// statement: the relation the ledger reads load. Unknown and foreign ids are
// simply absent.
util::Result<std::vector<entities::Payment>> SelectPaymentsByIDs(
    db::Executor& executor, const util::OrganizationScope& scope,
    const std::vector<util::Uuid>& ids);

}  // namespace repository
