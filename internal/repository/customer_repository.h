#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "internal/db/database.h"
#include "internal/entities/customer.h"
#include "internal/repository/page.h"
#include "internal/util/clock.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace repository {

// The columns a customer list may be ordered by.
enum class CustomerSortField { kName, kEmail, kCreatedAt, kUpdatedAt };

// The customers a list of the scope's organization matches.
struct CustomerFilter {
  // Matches anywhere in the name, e-mail or phone, any letter case; its % and
  // _ keep their pattern meaning.
  std::optional<std::string> search;
  std::optional<bool> is_active;
  std::optional<bool> is_default;
  // Without a field the list is newest first.
  std::optional<CustomerSortField> sort_by;
  bool descending = false;
};

// Hand-written SQL on "customers". Every operation runs on the executor it is
// given (the pool or an open transaction) inside the caller's organization
// scope: another organization's customer is not found, changed or deleted. Single-row reads fail
// with "record not found". A second customer with the same e-mail in one organization, or a second
// default, fails with a unique-violation error.
class CustomerRepository {
 public:
  virtual ~CustomerRepository() = default;

  // Inserts the row in the scope's organization; a nil id gets a fresh UUID;
  // created_at and updated_at are now.
  virtual util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::Customer& customer) = 0;
  virtual util::Result<entities::Customer> GetByID(db::Executor& executor,
                                                   const util::OrganizationScope& scope,
                                                   const util::Uuid& id) = 0;
  // GetByID inside tx, holding the row locked until tx ends.
  virtual util::Result<entities::Customer> GetByIDForUpdate(db::Executor& tx,
                                                            const util::OrganizationScope& scope,
                                                            const util::Uuid& id) = 0;
  virtual util::Result<entities::Customer> GetDefaultCustomer(
      db::Executor& executor, const util::OrganizationScope& scope) = 0;
  // One page: limit rows after offset, in the filter's order (then by id).
  virtual util::Result<Page<entities::Customer>> List(db::Executor& executor,
                                                      const util::OrganizationScope& scope,
                                                      const CustomerFilter& filter, int limit,
                                                      std::int64_t offset) = 0;
  // Saves name, e-mail, phone, address, active flag and updated_at by id
  // within the scope's organization. The default flag changes only through
  // SetAsDefault.
  virtual util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                              entities::Customer& customer) = 0;
  virtual util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                              const util::Uuid& id) = 0;
  // In one transaction of its own: clears the organization's default and
  // makes the customer the default; answers the customer as stored. The
  // organization's default changes are serialised, so two at once leave one
  // default, the later one. "record not found" (and nothing changed) when the
  // organization has no such customer.
  virtual util::Result<entities::Customer> SetAsDefault(db::Transactor& transactor,
                                                        const util::OrganizationScope& scope,
                                                        const util::Uuid& customer_id) = 0;
  // In one transaction of its own, serialised with SetAsDefault: inserts the
  // organization's "Walk In Customer" as its default, active and without
  // contact details, unless it already has a default; answers the default
  // either way.
  virtual util::Result<entities::Customer> CreateDefaultCustomer(
      db::Transactor& transactor, const util::OrganizationScope& scope) = 0;
};

class CustomerRepositoryImpl final : public CustomerRepository {
 public:
  explicit CustomerRepositoryImpl(std::shared_ptr<const util::Clock> clock)
      : clock_(std::move(clock)) {}

  util::Status Create(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::Customer& customer) override;
  util::Result<entities::Customer> GetByID(db::Executor& executor,
                                           const util::OrganizationScope& scope,
                                           const util::Uuid& id) override;
  util::Result<entities::Customer> GetByIDForUpdate(db::Executor& tx,
                                                    const util::OrganizationScope& scope,
                                                    const util::Uuid& id) override;
  util::Result<entities::Customer> GetDefaultCustomer(
      db::Executor& executor, const util::OrganizationScope& scope) override;
  util::Result<Page<entities::Customer>> List(db::Executor& executor,
                                              const util::OrganizationScope& scope,
                                              const CustomerFilter& filter, int limit,
                                              std::int64_t offset) override;
  util::Status Update(db::Executor& executor, const util::OrganizationScope& scope,
                      entities::Customer& customer) override;
  util::Status Delete(db::Executor& executor, const util::OrganizationScope& scope,
                      const util::Uuid& id) override;
  util::Result<entities::Customer> SetAsDefault(db::Transactor& transactor,
                                                const util::OrganizationScope& scope,
                                                const util::Uuid& customer_id) override;
  util::Result<entities::Customer> CreateDefaultCustomer(
      db::Transactor& transactor, const util::OrganizationScope& scope) override;

 private:
  std::shared_ptr<const util::Clock> clock_;
};

}  // namespace repository
