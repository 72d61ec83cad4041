#pragma once

#include <memory>

#include "internal/db/database.h"
#include "internal/models/customer_model.h"
#include "internal/repository/customer_repository.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace processor {

// The rules of customers. Every operation acts inside the caller's
// organization; another organization's customer is "customer not found". An
// e-mail names one customer of an organization, and an organization has at
// most one default customer, which cannot be deleted.
class CustomerProcessor {
 public:
  virtual ~CustomerProcessor() = default;

  // Active and not the default.
  virtual util::Result<models::CustomerResponse> CreateCustomer(
      const util::OrganizationScope& scope, const models::CreateCustomerRequest& request) = 0;
  virtual util::Status DeleteCustomer(const util::OrganizationScope& scope,
                                      const util::Uuid& customer_id) = 0;
  // The organization's default, created as "Walk In Customer" when it has none.
  virtual util::Result<models::CustomerResponse> EnsureDefaultCustomer(
      const util::OrganizationScope& scope) = 0;
  virtual util::Result<models::CustomerResponse> GetCustomer(const util::OrganizationScope& scope,
                                                             const util::Uuid& customer_id) = 0;
  virtual util::Result<models::CustomerResponse> GetDefaultCustomer(
      const util::OrganizationScope& scope) = 0;
  // Page below 1 reads as 1, limit below 1 as 10 and above 100 as 100.
  virtual util::Result<models::PaginatedCustomers> ListCustomers(
      const util::OrganizationScope& scope, const models::ListCustomersQuery& query) = 0;
  // Makes the customer the default in place of the previous one.
  virtual util::Result<models::CustomerResponse> SetDefaultCustomer(
      const util::OrganizationScope& scope, const util::Uuid& customer_id) = 0;
  virtual util::Result<models::CustomerResponse> UpdateCustomer(
      const util::OrganizationScope& scope, const util::Uuid& customer_id,
      const models::UpdateCustomerRequest& request) = 0;
};

class CustomerProcessorImpl final : public CustomerProcessor {
 public:
  CustomerProcessorImpl(std::shared_ptr<db::Database> db,
                        std::shared_ptr<repository::CustomerRepository> customers)
      : db_(std::move(db)), customers_(std::move(customers)) {}

  util::Result<models::CustomerResponse> CreateCustomer(
      const util::OrganizationScope& scope, const models::CreateCustomerRequest& request) override;
  util::Status DeleteCustomer(const util::OrganizationScope& scope,
                              const util::Uuid& customer_id) override;
  util::Result<models::CustomerResponse> EnsureDefaultCustomer(
      const util::OrganizationScope& scope) override;
  util::Result<models::CustomerResponse> GetCustomer(const util::OrganizationScope& scope,
                                                     const util::Uuid& customer_id) override;
  util::Result<models::CustomerResponse> GetDefaultCustomer(
      const util::OrganizationScope& scope) override;
  util::Result<models::PaginatedCustomers> ListCustomers(
      const util::OrganizationScope& scope, const models::ListCustomersQuery& query) override;
  util::Result<models::CustomerResponse> SetDefaultCustomer(const util::OrganizationScope& scope,
                                                            const util::Uuid& customer_id) override;
  util::Result<models::CustomerResponse> UpdateCustomer(
      const util::OrganizationScope& scope, const util::Uuid& customer_id,
      const models::UpdateCustomerRequest& request) override;

 private:
  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::CustomerRepository> customers_;
};

}  // namespace processor
