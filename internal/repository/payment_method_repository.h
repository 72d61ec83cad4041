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
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// The payment methods a list matches, within the scope it is listed in.
struct PaymentMethodFilter {
  std::optional<std::string> type = std::nullopt;
  std::optional<bool> is_active = std::nullopt;
  // Matches anywhere in the name or processor, any letter case; its % and _
  // keep their pattern meaning.
  std::optional<std::string> search = std::nullopt;
};

// Every operation runs on the executor it is given, inside the caller's
// organization (the scope): another organization's row is not found, and a
// created or saved row is the scope's. Single-row reads fail with "record not found"; a second
// method with the same name in one organization fails with a unique-violation error.
class PaymentMethodRepository {
 public:
  virtual ~PaymentMethodRepository() = default;

  // Inserts the row as the scope's; a nil id gets a fresh UUID; an empty
  // configuration takes the column default.
  virtual util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::PaymentMethod& method) = 0;
  virtual util::Result<entities::PaymentMethod> GetByID(db::Executor& executor,
                                                        const util::OrganizationScope& scope,
                                                        const util::Uuid& id) = 0;
  // GetByID inside tx, holding the row locked until tx ends.
  virtual util::Result<entities::PaymentMethod> GetByIDForUpdate(
      db::Executor& tx, const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  // The scope's active methods, in no particular order.
  virtual util::Result<std::vector<entities::PaymentMethod>> GetActiveByOrganizationID(
      db::Executor& executor, const util::OrganizationScope& scope) = 0;
  // True when another method of the scope (not exclude_id) has the name.
  virtual util::Result<bool> ExistsByName(db::Executor& executor,
                                          const util::OrganizationScope& scope,
                                          const std::string& name,
                                          const std::optional<util::Uuid>& exclude_id) = 0;
  // Whole-row save by method.id within the scope; sets updated_at.
  // "record not found" when the scope has no such row.
  virtual util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::PaymentMethod& method) = 0;
  // "record not found" when the scope has no such row.
  virtual util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                              const util::Uuid& id) = 0;
  // One page by created_at, then id.
  virtual util::Result<Page<entities::PaymentMethod>> List(db::Executor& executor,
                                                           const util::OrganizationScope& scope,
                                                           const PaymentMethodFilter& filter,
                                                           int limit, std::int64_t offset) = 0;
};

class PaymentMethodRepositoryImpl final : public PaymentMethodRepository {
 public:
  explicit PaymentMethodRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::PaymentMethod& method) override;
  util::Result<entities::PaymentMethod> GetByID(db::Executor& executor,
                                                const util::OrganizationScope& scope,
                                                const util::Uuid& id) override;
  util::Result<entities::PaymentMethod> GetByIDForUpdate(db::Executor& tx,
                                                         const util::OrganizationScope& scope,
                                                         const util::Uuid& id) override;
  util::Result<std::vector<entities::PaymentMethod>> GetActiveByOrganizationID(
      db::Executor& executor, const util::OrganizationScope& scope) override;
  util::Result<bool> ExistsByName(db::Executor& executor, const util::OrganizationScope& scope,
                                  const std::string& name,
                                  const std::optional<util::Uuid>& exclude_id) override;
  util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::PaymentMethod& method) override;
  util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                      const util::Uuid& id) override;
  util::Result<Page<entities::PaymentMethod>> List(db::Executor& executor,
                                                   const util::OrganizationScope& scope,
                                                   const PaymentMethodFilter& filter, int limit,
                                                   std::int64_t offset) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

// The scope's payment methods with the given ids, in any order, in one
// statement; loads the relation for payments and orders.
util::Result<std::vector<entities::PaymentMethod>> SelectPaymentMethodsByIDs(
    db::Executor& executor, const util::OrganizationScope& scope,
    const std::vector<util::Uuid>& ids);

}  // namespace repository
