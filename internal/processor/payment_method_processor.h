/*
 * Declares the payment method operations as an abstract class together with an implementation, so
 * callers can depend on the interface alone. The implementation holds a database and a repository:
 * writes that need several steps open a transaction on the former and pass its executor to the
 * latter, while single statements use the database directly as executor. The private helpers take
 * the executor as a parameter, which lets them join a running transaction. Failures come back as
 * Result or Status values, to be tested before a value is read.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/db/database.h"
#include "internal/models/payment_method_model.h"
#include "internal/repository/payment_method_repository.h"
#include "internal/util/organization_scope.h"
#include "internal/util/result.h"

namespace processor {

// The rules of payment methods. Each operation acts in the caller's
// organization (the scope); a method of another organization is treated as
// missing. A
// name is unique within an organization (letter case counts).
class PaymentMethodProcessor {
 public:
  virtual ~PaymentMethodProcessor() = default;

  // Fails when the name is already used in the scope. On success the answer is read back from
  // storage, not built from the request.
  virtual util::Result<models::PaymentMethodResponse> CreatePaymentMethod(
      const util::OrganizationScope& scope, const models::CreatePaymentMethodRequest& request) = 0;
  virtual util::Result<models::PaymentMethodResponse> GetPaymentMethodByID(
      const util::OrganizationScope& scope, const util::Uuid& id) = 0;
  virtual util::Result<models::ListPaymentMethodsResponse> ListPaymentMethods(
      const util::OrganizationScope& scope, const models::ListPaymentMethodsRequest& request) = 0;
  // A request that repeats the method's current name is accepted: only a name that differs from
  // the stored one is looked up, with id left out of the search.
  virtual util::Result<models::PaymentMethodResponse> UpdatePaymentMethod(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::UpdatePaymentMethodRequest& request) = 0;
  // A hard delete; payments naming the method keep its id.
  virtual util::Status DeletePaymentMethod(const util::OrganizationScope& scope,
                                           const util::Uuid& id) = 0;
  // Takes no page or limit: the active methods come back in one list.
  virtual util::Result<std::vector<models::PaymentMethodResponse>>
  GetActivePaymentMethodsByOrganization(const util::OrganizationScope& scope) = 0;
};

class PaymentMethodProcessorImpl final : public PaymentMethodProcessor {
 public:
  // Both pointers must be set, as the methods dereference them without a test. Taking them by
  // value and moving avoids an extra reference count change.
  PaymentMethodProcessorImpl(std::shared_ptr<db::Database> db,
                             std::shared_ptr<repository::PaymentMethodRepository> methods)
      : db_(std::move(db)), methods_(std::move(methods)) {}

  util::Result<models::PaymentMethodResponse> CreatePaymentMethod(
      const util::OrganizationScope& scope,
      const models::CreatePaymentMethodRequest& request) override;
  util::Result<models::PaymentMethodResponse> GetPaymentMethodByID(
      const util::OrganizationScope& scope, const util::Uuid& id) override;
  util::Result<models::ListPaymentMethodsResponse> ListPaymentMethods(
      const util::OrganizationScope& scope,
      const models::ListPaymentMethodsRequest& request) override;
  util::Result<models::PaymentMethodResponse> UpdatePaymentMethod(
      const util::OrganizationScope& scope, const util::Uuid& id,
      const models::UpdatePaymentMethodRequest& request) override;
  util::Status DeletePaymentMethod(const util::OrganizationScope& scope,
                                   const util::Uuid& id) override;
  util::Result<std::vector<models::PaymentMethodResponse>> GetActivePaymentMethodsByOrganization(
      const util::OrganizationScope& scope) override;

 private:
  // The name must be free in the scope (exclude_id aside).
  util::Status CheckNameFree(db::Executor& executor, const util::OrganizationScope& scope,
                             const std::string& name, const std::optional<util::Uuid>& exclude_id);
  // The stored method, as the answer shows it.
  util::Result<models::PaymentMethodResponse> StoredMethod(db::Executor& executor,
                                                           const util::OrganizationScope& scope,
                                                           const util::Uuid& id,
                                                           const std::string& failure);

  // Serves twice: it opens the transactions and acts as the executor for calls outside one.
  std::shared_ptr<db::Database> db_;
  std::shared_ptr<repository::PaymentMethodRepository> methods_;
};

}  // namespace processor
