/*
 * Declares the customer operations twice over: CustomerService is the interface callers depend on,
 * and CustomerServiceImpl fulfils it by converting between wire records and models around a shared
 * CustomerProcessor. Operations on a particular customer take its id, while those on the default
 * customer can work from the scope alone. Failures come back as values in a Result or Status, so
 * callers must test for success before using a record.
 */
#pragma once

#include <memory>

#include "internal/contract/customer_contract.h"
#include "internal/processor/customer_processor.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace service {

// The customer endpoints' service: wire records in and out, errors as the
// processor gives them; the handler builds the answer. Every operation stays
// inside the caller's organization scope.
class CustomerService {
 public:
  // Needed because implementations are owned and deleted through this base type.
  virtual ~CustomerService() = default;

  virtual util::Result<contract::CustomerResponse> CreateCustomer(
      const util::OrganizationScope& scope, const contract::CreateCustomerRequest& request) = 0;
  // Answers only success or an error; the removed customer's record is not returned.
  virtual util::Status DeleteCustomer(const util::OrganizationScope& scope,
                                      const util::Uuid& customer_id) = 0;
  // Returns the customer itself, so a caller needs no GetDefaultCustomer call after it.
  virtual util::Result<contract::CustomerResponse> EnsureDefaultCustomer(
      const util::OrganizationScope& scope) = 0;
  virtual util::Result<contract::CustomerResponse> GetCustomer(const util::OrganizationScope& scope,
                                                               const util::Uuid& customer_id) = 0;
  virtual util::Result<contract::CustomerResponse> GetDefaultCustomer(
      const util::OrganizationScope& scope) = 0;
  virtual util::Result<contract::PaginatedCustomerResponse> ListCustomers(
      const util::OrganizationScope& scope, const contract::ListCustomersRequest& request) = 0;
  // The id names the customer to become the default, and the answer is a full customer record
  // rather than a bare status.
  virtual util::Result<contract::CustomerResponse> SetDefaultCustomer(
      const util::OrganizationScope& scope, const util::Uuid& customer_id) = 0;
  // The customer is chosen by customer_id, a separate argument from the request that holds the
  // changes.
  virtual util::Result<contract::CustomerResponse> UpdateCustomer(
      const util::OrganizationScope& scope, const util::Uuid& customer_id,
      const contract::UpdateCustomerRequest& request) = 0;
};

// Final, so behaviour is varied by another CustomerService implementation or another processor,
// not by deriving from this class.
class CustomerServiceImpl final : public CustomerService {
 public:
  // A non-null processor is a precondition: the methods dereference it directly.
  explicit CustomerServiceImpl(std::shared_ptr<processor::CustomerProcessor> processor)
      : processor_(std::move(processor)) {}

  util::Result<contract::CustomerResponse> CreateCustomer(
      const util::OrganizationScope& scope,
      const contract::CreateCustomerRequest& request) override;
  util::Status DeleteCustomer(const util::OrganizationScope& scope,
                              const util::Uuid& customer_id) override;
  util::Result<contract::CustomerResponse> EnsureDefaultCustomer(
      const util::OrganizationScope& scope) override;
  util::Result<contract::CustomerResponse> GetCustomer(const util::OrganizationScope& scope,
                                                       const util::Uuid& customer_id) override;
  util::Result<contract::CustomerResponse> GetDefaultCustomer(
      const util::OrganizationScope& scope) override;
  util::Result<contract::PaginatedCustomerResponse> ListCustomers(
      const util::OrganizationScope& scope, const contract::ListCustomersRequest& request) override;
  util::Result<contract::CustomerResponse> SetDefaultCustomer(
      const util::OrganizationScope& scope, const util::Uuid& customer_id) override;
  util::Result<contract::CustomerResponse> UpdateCustomer(
      const util::OrganizationScope& scope, const util::Uuid& customer_id,
      const contract::UpdateCustomerRequest& request) override;

 private:
  // The only member. Copies of the service would share this one processor, not duplicate it.
  std::shared_ptr<processor::CustomerProcessor> processor_;
};

}  // namespace service
