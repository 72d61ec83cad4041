#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/entities/payment_method.h"
#include "internal/repository/page.h"
#include "internal/util/clock.h"
#include "internal/util/result.h"

namespace repository {

// The payment methods a list matches: always one organization's.
struct PaymentMethodFilter {
  util::Uuid organization_id;
  std::optional<std::string> type;
  std::optional<bool> is_active;
  // Matches anywhere in the name or processor, any letter case; its % and _
  // keep their pattern meaning.
  std::optional<std::string> search;
};

// Every operation runs on the executor it is given. Reads, updates and
// deletes by id name the caller's organization: another organization's row is
// not found. Single-row reads fail with "record not found"; a second method
// with the same name in one organization fails with a unique-violation error.
class PaymentMethodRepository {
 public:
  virtual ~PaymentMethodRepository() = default;

  // Inserts the row; a nil id gets a fresh UUID; an empty configuration takes
  // the column default.
  virtual util::Status Create(db::Executor& executor, entities::PaymentMethod& method) = 0;
  virtual util::Result<entities::PaymentMethod> GetByID(db::Executor& executor,
                                                        const util::Uuid& organization_id,
                                                        const util::Uuid& id) = 0;
  // The organization's method inside tx, holding the row locked until tx ends.
  virtual util::Result<entities::PaymentMethod> GetByIDForUpdate(db::Executor& tx,
                                                                 const util::Uuid& organization_id,
                                                                 const util::Uuid& id) = 0;
  // The organization's active methods, in no particular order.
  virtual util::Result<std::vector<entities::PaymentMethod>> GetActiveByOrganizationID(
      db::Executor& executor, const util::Uuid& organization_id) = 0;
  // True when another method of the organization (not exclude_id) has the name.
  virtual util::Result<bool> ExistsByName(db::Executor& executor, const util::Uuid& organization_id,
                                          const std::string& name,
                                          const std::optional<util::Uuid>& exclude_id) = 0;
  // Whole-row save of the method of method.organization_id; sets updated_at.
  // "record not found" when that organization has no such row.
  virtual util::Status Update(db::Executor& executor, entities::PaymentMethod& method) = 0;
  // "record not found" when the organization has no such row.
  virtual util::Status Delete(db::Executor& executor, const util::Uuid& organization_id,
                              const util::Uuid& id) = 0;
  // One page by created_at, then id.
  virtual util::Result<Page<entities::PaymentMethod>> List(db::Executor& executor,
                                                           const PaymentMethodFilter& filter,
                                                           int limit, std::int64_t offset) = 0;
};

class PaymentMethodRepositoryImpl final : public PaymentMethodRepository {
 public:
  explicit PaymentMethodRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, entities::PaymentMethod& method) override;
  util::Result<entities::PaymentMethod> GetByID(db::Executor& executor,
                                                const util::Uuid& organization_id,
                                                const util::Uuid& id) override;
  util::Result<entities::PaymentMethod> GetByIDForUpdate(db::Executor& tx,
                                                         const util::Uuid& organization_id,
                                                         const util::Uuid& id) override;
  util::Result<std::vector<entities::PaymentMethod>> GetActiveByOrganizationID(
      db::Executor& executor, const util::Uuid& organization_id) override;
  util::Result<bool> ExistsByName(db::Executor& executor, const util::Uuid& organization_id,
                                  const std::string& name,
                                  const std::optional<util::Uuid>& exclude_id) override;
  util::Status Update(db::Executor& executor, entities::PaymentMethod& method) override;
  util::Status Delete(db::Executor& executor, const util::Uuid& organization_id,
                      const util::Uuid& id) override;
  util::Result<Page<entities::PaymentMethod>> List(db::Executor& executor,
                                                   const PaymentMethodFilter& filter, int limit,
                                                   std::int64_t offset) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

// The organization's payment methods with the given ids, in any order, in one
// statement; loads the relation for payments and orders.
util::Result<std::vector<entities::PaymentMethod>> SelectPaymentMethodsByIDs(
    db::Executor& executor, const util::Uuid& organization_id, const std::vector<util::Uuid>& ids);

}  // namespace repository
